// The browsable model of one media kind: a root folder on the USB disk, the folder listed now with
// its subfolders and media files, which files failed to play, the selection, the page shown and
// the current file. It lists one folder at a time and never scans below it.
#pragma once

#include <windows.h>

#include "corvina/media/entry_arena.h"
#include "corvina/media/item_list.h"
#include "corvina/media/kept_listings.h"
#include "corvina/media/media_entry.h"
#include "corvina/media/subfolder_listing.h"

// The media kind index: the media kind's command identifier minus 1000.
enum MediaKindIndex {
    KIND_INDEX_NONE = -1,
    KIND_INDEX_AUDIO = 0,
    KIND_INDEX_VIDEO = 1,
    KIND_INDEX_PHOTO = 2,
    KIND_INDEX_SETTINGS = 3,
};

// Matches that one search of a folder takes at most: a FAT folder holds fewer entries.
inline constexpr int MEDIA_FOLDER_MAX_MATCHES = 65536;

class MediaFolder {
public:
    // Roots the model (a root longer than a path buffer holds leaves it empty, and an empty root
    // lists nothing) and scans the root. A rowsPerPage below 1 counts as 1. See Scan for shared.
    MediaFolder(const WCHAR* rootPath, int kindIndex, int rows, SubfolderListing* shared = NULL);
    virtual ~MediaFolder();
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    // Appends the subfolders and the files of the kind in folder, then sorts: folders first, each
    // group by path without regard to case. Hidden entries are not listed; a file named in the
    // folder's Fail.lst is marked failed. Leaves selected and top as they are. With a shared
    // listing that holds this folder, its subfolders are taken from it instead of searched; one
    // that does not is filled for the next model of the round.
    void Scan(SubfolderListing* shared = NULL);
    // Releases every entry; folder, selection and current file stay.
    void ClearEntries();

    MediaEntry* EntryAt(int index) const;
    // The first entry with that isFile and an equal path, or -1. In the scan's order it is found by
    // halving the list, with the answer of going through it from the start.
    int IndexOf(int isFile, const WCHAR* path) const;
    // The first file that has not failed, or -1.
    int FirstPlayableIndex() const;
    // Folders plus files that have not failed.
    int PlayableCount() const;
    // The path of the folder entry after the folder entry equal to path (of the first entry when
    // path is empty) into out (MAX_PATH units); empty when that entry is no folder or missing.
    void NextSubfolderAfter(const WCHAR* path, WCHAR* out) const;
    // Stores the path as the current file when it names an existing file.
    BOOL SetCurrentFile(const WCHAR* path);

    // Lists another folder: the root (selecting entry 0) or one below it (selecting the up row).
    // With force, the listed folder is read again keeping the selection. With kept (a walk's), a
    // subfolder's opening keeps the listing left, and a listing kept of the folder opened is
    // taken instead of reading the folder.
    BOOL OpenFolder(const WCHAR* path, BOOL force, KeptListings* kept = NULL);
    // Lists the parent folder and selects the folder that was left. With kept, the parent's kept
    // listing is taken; when there is none (the walk began below) the listing left is kept.
    BOOL GoUp(KeptListings* kept = NULL);
    // Lists the folder of the current file and selects the file; with onlyIfShown only when that
    // folder is the one listed.
    BOOL RevealCurrentFile(BOOL onlyIfShown);
    // Lists the root again, selects entry 0 on the first page and forgets the current file. See
    // Scan for shared.
    void ResetToRoot(SubfolderListing* shared = NULL);

    // Selects index, or the nearest entry from it in the given direction that has not failed.
    // hasUpRow: the position before entry 0 is the up row of a folder below the root.
    BOOL Select(int index, BOOL forward, BOOL hasUpRow);
    // One position back or on; FALSE, changing nothing, in an empty list.
    BOOL SelectPrevious();
    BOOL SelectNext();
    void PageBack();
    void PageForward();
    void ScrollPageUp();
    void ScrollPageDown();

    // Marks a listed file failed, records the failure on the disk and selects the next playable
    // file (or nothing).
    BOOL MarkFailed(const WCHAR* path);
    // Writes each file that has not failed, in list order, as one path record; with truncate the
    // file is rewritten, else appended to.
    BOOL WritePlaylist(const WCHAR* file, BOOL truncate);

    // The index shown in the first row of the last page; 0 for an empty list.
    int LastPageTop() const;
    BOOL AtRoot() const;

    WCHAR root[MAX_PATH];
    WCHAR folder[MAX_PATH];
    int kind;
    ItemList entries; // of MediaEntry, owned by the model
    int rowsPerPage;
    int selected; // -1: none (the up row below the root)
    int top;      // a multiple of rowsPerPage
    WCHAR currentFile[MAX_PATH];

private:
    int PageStart(int index) const;
    int FindEntry(int isFile, const WCHAR* path) const;

    BOOL sorted;      // entries are in the scan's order (IndexOf may halve)
    EntryArena arena; // holds the entries once the scan has packed them
};
