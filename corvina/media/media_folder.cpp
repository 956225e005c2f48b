#include "corvina/media/media_folder.h"

#include <new>

#include "corvina/media/fail_list.h"
#include "corvina/media/media_paths.h"
#include "shared/path_record.h"
#include "shared/headunit_interface.h"

// Extensions of each kind, by kind index. They match without regard to case.
static const WCHAR* const MEDIA_EXTENSIONS[] = {
    TEXT("aac|ac3|ape|flac|mp3|ogg|wav|wma|m4a|aif|aiff|mp2"),
    TEXT("avi|wmv|mpg|mpeg|mp4|ogm|divx|asf|mov|mkv|vob|ts|flv|ps|psp|ifo|swf"),
    TEXT("bmp|jpg|jpeg|gif|PNG|psd|pcx"),
};
static const int MEDIA_KIND_COUNT = int(sizeof(MEDIA_EXTENSIONS) / sizeof(MEDIA_EXTENSIONS[0]));

// The pattern text: "*|" and the extension list.
static constexpr size_t PATTERN_TEXT_UNITS = 256;

static int CompareEntries(const void* a, const void* b) {
    const MediaEntry* x = *static_cast<MediaEntry* const*>(a);
    const MediaEntry* y = *static_cast<MediaEntry* const*>(b);
    if (x->isFile != y->isFile) {
        return x->isFile ? 1 : -1;
    }
    return _wcsicmp(x->path, y->path);
}

static MediaEntry* EntryOf(const ItemNode* node) {
    return static_cast<MediaEntry*>(node->item);
}

MediaFolder::MediaFolder(const WCHAR* rootPath, int kindIndex, int rows, SubfolderListing* shared)
    : kind(kindIndex), rowsPerPage(rows < 1 ? 1 : rows), selected(0), top(0), sorted(TRUE) {
    root[0] = 0;
    if (rootPath != nullptr && wcsnlen(rootPath, MAX_PATH) <= MEDIA_PATH_MAX_UNITS) {
        wcscpy(root, rootPath);
    }
    wcscpy(folder, root);
    currentFile[0] = 0;
    Scan(shared);
}

MediaFolder::~MediaFolder() {
    ClearEntries();
}

// Lists the matches of one search pattern. The token "*" contributes folders only; its search
// sees every name, so it also tells whether the folder holds a fail list (sawFailList).
static void AppendMatches(ItemList& entries, const WCHAR* folder, const WCHAR* token,
                          const FailList& failList, BOOL* sawFailList) {
    WCHAR pattern[MAX_PATH];
    WCHAR wildcard[MAX_PATH];
    wildcard[0] = 0;
    if (wcslen(token) + 2 > MEDIA_PATH_MAX_UNITS) {
        return;
    }
    wcscpy(wildcard, TEXT("*."));
    wcscat(wildcard, token);
    const BOOL foldersOnly = token[0] == TEXT('*');
    if (!JoinPath(pattern, folder, wildcard)) {
        // A name that matches "*.ext" (a hidden dot name aside) is at least as long as the
        // pattern, so in a folder too deep for it none would fit a path either. "*.*" is longer
        // than the one- and two-unit names it matches: a folder of 256 or 257 units searches
        // with "*", which matches every name as well.
        if (!foldersOnly || !JoinPath(pattern, folder, TEXT("*"))) {
            return;
        }
    }

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    int matches = 0;
    do {
        if (foldersOnly && _wcsicmp(found.cFileName, FAIL_LIST_NAME) == 0) {
            *sawFailList = TRUE;
        }
        if (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) {
            continue;
        }
        if (wcscmp(found.cFileName, TEXT(".")) == 0 || wcscmp(found.cFileName, TEXT("..")) == 0) {
            continue;
        }
        const int isFile = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        if (isFile && foldersOnly) {
            continue;
        }
        WCHAR path[MAX_PATH];
        if (!JoinPath(path, folder, found.cFileName)) {
            continue; // a longer path cannot be stored; cutting it would name another entry
        }
        const int failed = (isFile && failList.Contains(path)) ? 1 : 0;
        MediaEntry* entry = MediaEntry::Create(isFile, failed, path);
        if (entry == nullptr) {
            continue;
        }
        if (!entries.Append(entry)) {
            delete entry;
        }
    } while (++matches < MEDIA_FOLDER_MAX_MATCHES && FindNextFileW(search, &found));
    if (foldersOnly && matches >= MEDIA_FOLDER_MAX_MATCHES) {
        *sawFailList = TRUE; // not every name was seen
    }
    FindClose(search);
}

// The subfolders of the shared listing, searched first when it does not hold the folder yet.
static void AppendSubfolders(ItemList& entries, const WCHAR* folder, SubfolderListing& shared,
                             BOOL* sawFailList) {
    if (!shared.Holds(folder)) {
        shared.Reset(folder);
        const FailList none; // a folder is never marked failed
        AppendMatches(shared.subfolders, folder, TEXT("*"), none, &shared.sawFailList);
    }
    *sawFailList = shared.sawFailList;
    for (ItemNode* node = shared.subfolders.head; node != nullptr; node = node->next) {
        MediaEntry* entry = MediaEntry::Create(0, 0, EntryOf(node)->path);
        if (entry != nullptr && !entries.Append(entry)) {
            delete entry;
        }
    }
}

void MediaFolder::Scan(SubfolderListing* shared) {
    if (folder[0] == 0 || kind < 0 || kind >= MEDIA_KIND_COUNT) {
        return;
    }
    // The sort below moves entries between places: entries packed by an earlier scan go back to
    // the heap first (the model itself clears its list before every scan).
    if (!arena.Unpack(entries)) {
        return;
    }
    // The fail list is loaded after the search of the "*" token, which comes first and lists no
    // file, and only when that search saw one: looking for a missing Fail.lst would cost the file
    // system another case-insensitive read of the whole folder. The marks come out the same.
    FailList failList;
    BOOL sawFailList = FALSE;
    BOOL failListLoaded = FALSE;

    WCHAR patternText[PATTERN_TEXT_UNITS];
    wcscpy(patternText, TEXT("*|"));
    wcsncat(patternText, MEDIA_EXTENSIONS[kind], PATTERN_TEXT_UNITS - 1 - wcslen(patternText));

    const WCHAR* start = patternText;
    while (*start != 0) {
        const WCHAR* end = wcschr(start, TEXT('|'));
        const size_t length = end != nullptr ? size_t(end - start) : wcslen(start);
        if (length > 0 && length < MAX_PATH) {
            WCHAR token[MAX_PATH];
            wcsncpy(token, start, length);
            token[length] = 0;
            if (token[0] != TEXT('*') && !failListLoaded) {
                if (sawFailList) {
                    failList.Load(folder);
                }
                failListLoaded = TRUE;
            }
            if (token[0] == TEXT('*') && shared != nullptr) {
                AppendSubfolders(entries, folder, *shared, &sawFailList);
            } else {
                AppendMatches(entries, folder, token, failList, &sawFailList);
            }
        }
        if (end == nullptr) {
            break;
        }
        start = end + 1;
    }
    sorted = entries.Sort(CompareEntries);
    // Without memory for it, the entries stay where the searches made them.
    arena.Pack(entries);
}

void MediaFolder::ClearEntries() {
    ReleaseEntries(entries, arena);
    sorted = TRUE;
}

MediaEntry* MediaFolder::EntryAt(int index) const {
    if (!arena.IsEmpty()) {
        return arena.At(index);
    }
    ItemNode* node = entries.NodeAt(index);
    return node != nullptr ? EntryOf(node) : nullptr;
}

// The order of CompareEntries, of an entry against the one sought.
static int CompareWith(const MediaEntry* entry, int isFile, const WCHAR* path) {
    if (entry->isFile != isFile) {
        return entry->isFile ? 1 : -1;
    }
    return _wcsicmp(entry->path, path);
}

int MediaFolder::IndexOf(int isFile, const WCHAR* path) const {
    if (path == nullptr) {
        return -1;
    }
    if (sorted) {
        return FindEntry(isFile, path);
    }
    int index = 0;
    for (ItemNode* node = entries.head; node != nullptr; node = node->next, ++index) {
        const MediaEntry* entry = EntryOf(node);
        if (entry->isFile == isFile && PathEquals(entry->path, path)) {
            return index;
        }
    }
    return -1;
}

// Entries equal to the one sought lie together in the scan's order: the first of them is the
// first found going through the list from its start.
int MediaFolder::FindEntry(int isFile, const WCHAR* path) const {
    int low = 0;
    int high = entries.count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareWith(EntryAt(middle), isFile, path) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const MediaEntry* found = EntryAt(low);
    return found != nullptr && CompareWith(found, isFile, path) == 0 ? low : -1;
}

int MediaFolder::FirstPlayableIndex() const {
    int index = 0;
    for (ItemNode* node = entries.head; node != nullptr; node = node->next, ++index) {
        const MediaEntry* entry = EntryOf(node);
        if (entry->isFile && !entry->failed) {
            return index;
        }
    }
    return -1;
}

int MediaFolder::PlayableCount() const {
    int playable = 0;
    for (ItemNode* node = entries.head; node != nullptr; node = node->next) {
        const MediaEntry* entry = EntryOf(node);
        if (!entry->isFile || !entry->failed) {
            ++playable;
        }
    }
    return playable;
}

void MediaFolder::NextSubfolderAfter(const WCHAR* path, WCHAR* out) const {
    // path may be out itself: it is read before out is written.
    const ItemNode* node = entries.head;
    if (path != nullptr && path[0] != 0) {
        const int index = IndexOf(0, path);
        node = index < 0 ? nullptr : entries.NodeAt(index + 1);
    }
    if (node == nullptr || EntryOf(node)->isFile) {
        out[0] = 0;
        return;
    }
    wcscpy(out, EntryOf(node)->path);
}

BOOL MediaFolder::SetCurrentFile(const WCHAR* path) {
    if (path == nullptr || wcsnlen(path, MAX_PATH) > MEDIA_PATH_MAX_UNITS ||
        !IsExistingFile(path)) {
        return FALSE;
    }
    wcscpy(currentFile, path);
    return TRUE;
}

BOOL MediaFolder::OpenFolder(const WCHAR* path, BOOL force, KeptListings* kept) {
    if (path == nullptr || path[0] == 0 || root[0] == 0 || !IsExistingFolder(path)) {
        return FALSE;
    }
    if (PathEquals(path, folder)) {
        if (force) {
            ClearEntries();
            Scan();
        }
        return TRUE;
    }
    int newSelection;
    if (PathEquals(path, root)) {
        newSelection = 0;
    } else if (PathIsBelow(path, root)) {
        newSelection = -1;
    } else {
        return FALSE;
    }
    if (kept != nullptr) {
        WCHAR itsParent[MAX_PATH];
        ParentPath(path, itsParent);
        if (PathEquals(itsParent, folder)) {
            kept->Keep(folder, entries, arena, sorted);
        }
    }
    wcscpy(folder, path);
    selected = newSelection;
    top = 0;
    ClearEntries();
    if (kept == nullptr || !kept->Take(folder, entries, arena, &sorted)) {
        Scan();
    }
    return TRUE;
}

BOOL MediaFolder::GoUp(KeptListings* kept) {
    if (AtRoot()) {
        return FALSE;
    }
    WCHAR parent[MAX_PATH];
    ParentPath(folder, parent);
    if (parent[0] == 0) {
        wcscpy(parent, TEXT("\\"));
    }
    if (!IsExistingFolder(parent)) {
        return FALSE;
    }
    WCHAR left[MAX_PATH];
    wcscpy(left, folder);
    // Above where the walk began: it comes down here again when it comes round.
    const BOOL keptLeft =
        kept != nullptr && !kept->Holds(parent) && kept->Keep(folder, entries, arena, sorted);
    if (!OpenFolder(parent, FALSE, kept)) {
        if (keptLeft) {
            kept->Take(folder, entries, arena, &sorted);
        }
        return FALSE;
    }
    selected = IndexOf(0, left);
    top = PageStart(selected);
    return TRUE;
}

BOOL MediaFolder::RevealCurrentFile(BOOL onlyIfShown) {
    if (currentFile[0] == 0 || !IsExistingFile(currentFile)) {
        return FALSE;
    }
    WCHAR itsFolder[MAX_PATH];
    ParentPath(currentFile, itsFolder);
    if (onlyIfShown && !PathEquals(itsFolder, folder)) {
        return FALSE;
    }
    if (!OpenFolder(itsFolder, FALSE)) {
        return FALSE;
    }
    if (entries.count == 0) {
        selected = -1;
        top = 0;
        return TRUE;
    }
    selected = IndexOf(1, currentFile);
    top = PageStart(selected);
    return TRUE;
}

void MediaFolder::ResetToRoot(SubfolderListing* shared) {
    // Without its root the model must not go on listing the entries of a folder below it.
    wcscpy(folder, root);
    ClearEntries();
    if (root[0] != 0 && IsExistingFolder(root)) {
        Scan(shared);
    }
    selected = 0;
    top = 0;
    currentFile[0] = 0;
}

BOOL MediaFolder::Select(int index, BOOL forward, BOOL hasUpRow) {
    const int count = entries.count;
    if (index < -1 || index > count - 1) {
        return FALSE;
    }
    if (index == -1) {
        selected = -1;
        top = 0;
        return TRUE;
    }
    ItemNode* node = entries.NodeAt(index);
    int at = index;
    for (int examined = 0; examined < count && node != nullptr; ++examined) {
        if (!EntryOf(node)->failed) {
            selected = at;
            top = PageStart(at);
            return TRUE;
        }
        if (forward) {
            if (at == count - 1) {
                if (hasUpRow) {
                    break;
                }
                at = 0;
                node = entries.head;
            } else {
                ++at;
                node = node->next;
            }
        } else {
            if (at == 0) {
                if (hasUpRow) {
                    break;
                }
                at = count - 1;
                node = entries.tail;
            } else {
                --at;
                node = node->previous;
            }
        }
    }
    // The up row, or nothing selectable at all.
    selected = -1;
    top = 0;
    return TRUE;
}

// An empty list has nothing to step to: without this guard "the last entry" would be -1, the up
// row, and the step would report a move and reset the page while nothing changed.
BOOL MediaFolder::SelectPrevious() {
    if (entries.count == 0) {
        return FALSE;
    }
    const BOOL atRoot = AtRoot();
    int start;
    if (selected == -1 || (selected == 0 && atRoot)) {
        start = entries.count - 1;
    } else {
        start = selected - 1;
    }
    return Select(start, FALSE, !atRoot);
}

BOOL MediaFolder::SelectNext() {
    if (entries.count == 0) {
        return FALSE;
    }
    const BOOL atRoot = AtRoot();
    int start;
    if (selected == entries.count - 1) {
        start = atRoot ? 0 : -1;
    } else {
        start = selected + 1;
    }
    return Select(start, TRUE, !atRoot);
}

void MediaFolder::PageForward() {
    const int count = entries.count;
    if (count == 0) {
        return;
    }
    if (selected == -1) {
        selected = 0;
    }
    int target = selected + rowsPerPage;
    if (target > count - 1) {
        target = top == LastPageTop() ? selected - top : count - 1;
    }
    Select(target, TRUE, !AtRoot());
}

void MediaFolder::PageBack() {
    const int count = entries.count;
    if (count == 0) {
        return;
    }
    if (selected == -1) {
        selected = 0;
    }
    int target = selected - rowsPerPage;
    if (target < 0) {
        target = LastPageTop() - top + selected;
        if (target > count - 1) {
            target = count - 1;
        }
    }
    Select(target, FALSE, !AtRoot());
}

void MediaFolder::ScrollPageUp() {
    top = top - rowsPerPage > 0 ? top - rowsPerPage : 0;
}

void MediaFolder::ScrollPageDown() {
    const int next = top + rowsPerPage;
    const int last = LastPageTop();
    top = next < last ? next : last;
}

BOOL MediaFolder::MarkFailed(const WCHAR* path) {
    const int index = IndexOf(1, path);
    if (index < 0) {
        return FALSE;
    }
    ItemNode* node = entries.NodeAt(index);
    EntryOf(node)->failed = 1;
    AppendFailure(folder, EntryOf(node)->path);

    const int count = entries.count;
    int at = index;
    for (int examined = 0; examined < count && node != nullptr; ++examined) {
        const MediaEntry* entry = EntryOf(node);
        if (entry->isFile && !entry->failed) {
            selected = at;
            top = PageStart(at);
            return TRUE;
        }
        if (at == count - 1) {
            at = 0;
            node = entries.head;
        } else {
            ++at;
            node = node->next;
        }
    }
    selected = -1;
    top = 0;
    return TRUE;
}

// Records go out in blocks of this many (124,800 bytes): one WriteFile per record cost a folder
// of 1,000 songs a thousand writes at every hand-off.
static const DWORD PLAYLIST_BLOCK_RECORDS = 240;

static BOOL WriteAll(HANDLE file, const BYTE* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, NULL) && written == count;
}

BOOL MediaFolder::WritePlaylist(const WCHAR* file, BOOL truncate) {
    if (entries.count == 0) {
        return FALSE;
    }
    HANDLE playlist =
        CreateFileW(file, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (playlist == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL result;
    if (truncate) {
        result = SetFilePointer(playlist, 0, NULL, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                 SetEndOfFile(playlist);
    } else {
        result = SetFilePointer(playlist, 0, NULL, FILE_END) != INVALID_SET_FILE_POINTER;
    }
    // Without memory for a block, one record at a time.
    BYTE single[PATH_RECORD_BYTES];
    BYTE* block = new (std::nothrow) BYTE[PLAYLIST_BLOCK_RECORDS * PATH_RECORD_BYTES];
    const DWORD capacity = block != NULL ? PLAYLIST_BLOCK_RECORDS : 1;
    BYTE* records = block != NULL ? block : single;
    DWORD held = 0;
    // A record that cannot be written makes the result FALSE: a player must not take a short
    // playlist for the whole folder. The entries are taken by their place rather than along the
    // links of the list, whose nodes lie apart: the next entry's address need not wait for the
    // last one's node.
    for (int index = 0; index < entries.count && result; ++index) {
        const MediaEntry* entry = EntryAt(index);
        if (!entry->isFile || entry->failed) {
            continue;
        }
        result = EncodePathRecord(entry->path, records + held * PATH_RECORD_BYTES);
        if (result && ++held == capacity) {
            result = WriteAll(playlist, records, held * PATH_RECORD_BYTES);
            held = 0;
        }
    }
    if (result && held > 0) {
        result = WriteAll(playlist, records, held * PATH_RECORD_BYTES);
    }
    delete[] block;
    CloseHandle(playlist);
    return result;
}

int MediaFolder::LastPageTop() const {
    return ((entries.count - 1) / rowsPerPage) * rowsPerPage;
}

BOOL MediaFolder::AtRoot() const {
    return PathEquals(folder, root);
}

int MediaFolder::PageStart(int index) const {
    return index < 0 ? 0 : (index / rowsPerPage) * rowsPerPage;
}
