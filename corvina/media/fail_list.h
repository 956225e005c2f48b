// The record of files that a player could not play, kept on the USB disk until the next purge:
// a Fail.lst in the folder of each failed file, naming the file, and the index
// \USBDisk\FailList.lst, naming each Fail.lst that received a record. Both are plain sequences of
// path records, appended to and never rewritten.
#pragma once

#include <windows.h>

#include "corvina/media/item_list.h"

// Records read from one Fail.lst at most. The file comes from a removable disk, so its size says
// nothing; a folder of a FAT disk holds fewer files than this.
inline constexpr int FAIL_LIST_MAX_RECORDS = 65536;

// The fail list of one folder in memory: the text of each record of its Fail.lst.
class FailList {
public:
    FailList();
    virtual ~FailList();
    FailList(const FailList&) = delete;
    FailList& operator=(const FailList&) = delete;

    // Reads folder\Fail.lst. FALSE, leaving the list unchanged, when the folder or the file does
    // not exist; FALSE after a read error, keeping the records read before it.
    BOOL Load(const WCHAR* folder);
    // TRUE when some record equals the path without regard to case.
    BOOL Contains(const WCHAR* path) const;
    // Releases every string and empties the list.
    void Clear();

    ItemList paths; // of WCHAR[MAX_PATH] strings owned by the list
};

// Records that file, which lies in folder, failed: one record in folder\Fail.lst and one naming
// that Fail.lst in the index. TRUE when both records were written.
BOOL AppendFailure(const WCHAR* folder, const WCHAR* file);

// Deletes every Fail.lst that the index names, then the index.
void PurgeFailLists();
