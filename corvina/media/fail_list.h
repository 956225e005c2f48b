// The record of files that a player could not play, kept on the USB disk until the next purge:
// a Fail.lst in the folder of each failed file, naming the file, and the index
// \USBDisk\FailList.lst, naming each Fail.lst that received a record. Both are plain sequences of
// path records, appended to and never rewritten.
#pragma once

#include <windows.h>

#include "corvina/media/path_index.h"

// Records read from one Fail.lst at most. The file comes from a removable disk, so its size says
// nothing; a folder of a FAT disk holds fewer files than this.
inline constexpr int FAIL_LIST_MAX_RECORDS = 65536;

// The fail list of one folder in memory: the text of each record of its Fail.lst, in the file's
// order. The texts lie one after another in large blocks, and an index over them answers Contains:
// a scan asks once for each file of the folder, and comparing each file with every record made a
// folder of 10,000 files against a full list cost 49.5 s. The answers are those of that comparison.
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
    // Releases every record.
    void Clear();

    int Count() const { return count; }
    // The text of record number i (0 ... Count() - 1), or none.
    const WCHAR* RecordAt(int i) const;

private:
    struct TextBlock;

    BOOL ReadRecords(HANDLE file);
    BOOL ReadOneByOne(HANDLE file, int alreadyRead);
    // Decodes one record (size bytes, a short last one counted) into the texts.
    BOOL AppendRecord(const BYTE* record, DWORD size);
    // Room for at least needed records; FALSE when memory cannot be had.
    BOOL Reserve(int needed);

    // The texts, each with its zero unit, one after another in blocks that never move: a list
    // read into one buffer grown by doubling copied its texts again at every doubling.
    TextBlock* blocks;     // the block written to, naming the one before it
    const WCHAR** records; // each record's text, in the file's order
    int count;
    int capacity;
    PathIndex index;
};

// Records that file, which lies in folder, failed: one record in folder\Fail.lst and one naming
// that Fail.lst in the index. TRUE when both records were written.
BOOL AppendFailure(const WCHAR* folder, const WCHAR* file);

// Deletes every Fail.lst that the index names, then the index.
void PurgeFailLists();
