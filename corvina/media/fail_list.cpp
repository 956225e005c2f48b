#include "corvina/media/fail_list.h"

#include <new>

#include "corvina/media/media_paths.h"
#include "shared/path_record.h"
#include "shared/headunit_interface.h"

// The disk may still be settling when the purge runs at start-up or right after insertion.
static constexpr DWORD FAIL_INDEX_RETRY_MS = 500;

// Records read with one ReadFile. A full list read one record a call took 65,536 calls.
static const int FAIL_LIST_BLOCK_RECORDS = 128;

// What GetFileSize answers when it cannot tell.
static const DWORD FILE_SIZE_UNKNOWN = 0xFFFFFFFF;

// Units of one block of texts (128 KiB): a full list of paths of some 60 units fills about 60.
static const DWORD TEXT_BLOCK_UNITS = 65536;

struct FailList::TextBlock {
    TextBlock* before;
    DWORD used;
    WCHAR units[TEXT_BLOCK_UNITS];
};

FailList::FailList() : blocks(NULL), records(NULL), count(0), capacity(0) {}

FailList::~FailList() {
    Clear();
}

void FailList::Clear() {
    index.Clear();
    while (blocks != NULL) {
        TextBlock* before = blocks->before;
        delete blocks;
        blocks = before;
    }
    delete[] records;
    records = NULL;
    count = 0;
    capacity = 0;
}

const WCHAR* FailList::RecordAt(int i) const {
    if (i < 0 || i >= count) {
        return NULL;
    }
    return records[i];
}

// Room for at least needed records, doubling; FALSE when memory cannot be had.
BOOL FailList::Reserve(int needed) {
    if (needed <= capacity) {
        return TRUE;
    }
    int grown = capacity < 64 ? 64 : capacity;
    while (grown < needed) {
        grown *= 2;
    }
    const WCHAR** larger = new (std::nothrow) const WCHAR*[size_t(grown)];
    if (larger == NULL) {
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        larger[i] = records[i];
    }
    delete[] records;
    records = larger;
    capacity = grown;
    return TRUE;
}

BOOL FailList::AppendRecord(const BYTE* record, DWORD size) {
    if (!Reserve(count + 1)) {
        return FALSE;
    }
    if (blocks == NULL || TEXT_BLOCK_UNITS - blocks->used < MAX_PATH) {
        TextBlock* block = new (std::nothrow) TextBlock;
        if (block == NULL) {
            return FALSE;
        }
        block->before = blocks;
        block->used = 0;
        blocks = block;
    }
    WCHAR* text = blocks->units + blocks->used;
    DWORD length = 0;
    // A record cut at 259 units would name another file: it is passed over, never marked.
    if (!DecodePathRecord(record, size, text, &length)) {
        return TRUE;
    }
    records[count++] = text;
    blocks->used += length + 1;
    return TRUE;
}

BOOL FailList::Load(const WCHAR* folder) {
    if (!IsExistingFolder(folder)) {
        return FALSE;
    }
    WCHAR name[MAX_PATH];
    if (!JoinPath(name, folder, FAIL_LIST_NAME) || !IsExistingFile(name)) {
        return FALSE;
    }
    Clear();
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    // The records the file's size makes room for, up to the bound, at once: only a hint, since
    // the file may change while it is read.
    const DWORD size = GetFileSize(file, NULL);
    if (size != FILE_SIZE_UNKNOWN) {
        const DWORD whole = size / PATH_RECORD_BYTES + (size % PATH_RECORD_BYTES != 0 ? 1 : 0);
        Reserve(whole < DWORD(FAIL_LIST_MAX_RECORDS) ? int(whole) : FAIL_LIST_MAX_RECORDS);
    }
    const BOOL result = ReadRecords(file);
    CloseHandle(file);
    index.Build(records, count);
    return result;
}

// Reads on one record a call, up to the list's bound: FALSE after a read error.
BOOL FailList::ReadOneByOne(HANDLE file, int alreadyRead) {
    for (int record = alreadyRead; record < FAIL_LIST_MAX_RECORDS; ++record) {
        BYTE bytes[PATH_RECORD_BYTES];
        memset(bytes, 0, sizeof(bytes));
        DWORD size = 0;
        if (!ReadFile(file, bytes, PATH_RECORD_BYTES, &size, NULL)) {
            return FALSE;
        }
        if (size == 0) {
            return TRUE;
        }
        if (!AppendRecord(bytes, size)) {
            return FALSE;
        }
    }
    return TRUE;
}

// The records in blocks of whole records, each decoded as one record read on its own (a short
// last piece counts as a record). When a block cannot be read the rest is read one record at a
// time from that block's start, so exactly the records before the error are kept. The file is
// read from its start and only here, so that start is the bytes read before it.
BOOL FailList::ReadRecords(HANDLE file) {
    BYTE* block = new (std::nothrow) BYTE[FAIL_LIST_BLOCK_RECORDS * PATH_RECORD_BYTES];
    if (block == NULL) {
        return ReadOneByOne(file, 0);
    }
    BOOL result = TRUE;
    int read = 0;     // records
    DWORD readTo = 0; // bytes
    while (result && read < FAIL_LIST_MAX_RECORDS) {
        const int remaining = FAIL_LIST_MAX_RECORDS - read;
        const int wanted =
            remaining < FAIL_LIST_BLOCK_RECORDS ? remaining : FAIL_LIST_BLOCK_RECORDS;
        DWORD bytes = 0;
        if (!ReadFile(file, block, DWORD(wanted) * PATH_RECORD_BYTES, &bytes, NULL)) {
            result = SetFilePointer(file, LONG(readTo), NULL, FILE_BEGIN) == readTo &&
                     ReadOneByOne(file, read);
            break;
        }
        if (bytes == 0) {
            break;
        }
        readTo += bytes;
        for (DWORD at = 0; at < bytes && result; at += PATH_RECORD_BYTES, ++read) {
            const DWORD size = bytes - at < PATH_RECORD_BYTES ? bytes - at : PATH_RECORD_BYTES;
            result = AppendRecord(block + at, size);
        }
    }
    delete[] block;
    return result;
}

BOOL FailList::Contains(const WCHAR* path) const {
    if (path == NULL) {
        return FALSE;
    }
    if (index.IsBuilt()) {
        return index.Contains(path);
    }
    // Without memory for the index: the same answers, more slowly.
    for (int i = 0; i < count; ++i) {
        if (PathEquals(records[i], path)) {
            return TRUE;
        }
    }
    return FALSE;
}

// Opens a record file for appending, creating it when missing.
static HANDLE OpenForAppend(const WCHAR* name) {
    HANDLE file =
        CreateFileW(name, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return INVALID_HANDLE_VALUE;
    }
    if (SetFilePointer(file, 0, NULL, FILE_END) == INVALID_SET_FILE_POINTER) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

BOOL AppendFailure(const WCHAR* folder, const WCHAR* file) {
    if (!IsExistingFile(file) || !IsExistingFolder(folder)) {
        return FALSE;
    }
    WCHAR name[MAX_PATH];
    if (!JoinPath(name, folder, FAIL_LIST_NAME)) {
        return FALSE;
    }
    HANDLE list = OpenForAppend(name);
    if (list == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    const BOOL recorded = WritePathRecord(list, file);
    CloseHandle(list);

    // Indexed even when the record could not be written: the Fail.lst now exists and a purge must
    // find it.
    HANDLE index = OpenForAppend(FILE_FAIL_INDEX);
    if (index == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    const BOOL indexed = WritePathRecord(index, name);
    CloseHandle(index);
    return recorded && indexed;
}

// Only a Fail.lst on the USB disk may be deleted on the word of the index, which lies on that
// disk: a crafted index must not make the purge delete any other file of the head unit.
static BOOL IsPurgeable(const WCHAR* path) {
    return PathIsBelow(path, FOLDER_USB_DISK) && PathEquals(LastComponent(path), FAIL_LIST_NAME);
}

void PurgeFailLists() {
    if (!IsExistingFile(FILE_FAIL_INDEX)) {
        Sleep(FAIL_INDEX_RETRY_MS);
        if (!IsExistingFile(FILE_FAIL_INDEX)) {
            return;
        }
    }
    HANDLE index = CreateFileW(FILE_FAIL_INDEX, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (index == INVALID_HANDLE_VALUE) {
        return;
    }
    // Each read moves on by at least one byte, so the file's size bounds the loop.
    for (;;) {
        WCHAR text[MAX_PATH];
        const PathRecordRead read = ReadPathRecord(index, text);
        if (read == PATH_RECORD_READ_FAILED) {
            CloseHandle(index);
            return; // the index stays for the next purge
        }
        if (read == PATH_RECORD_END) {
            break;
        }
        if (read == PATH_RECORD_CUT) {
            continue;
        }
        if (IsPurgeable(text) && IsExistingFile(text)) {
            DeleteFileW(text);
        }
    }
    CloseHandle(index);
    DeleteFileW(FILE_FAIL_INDEX);
}
