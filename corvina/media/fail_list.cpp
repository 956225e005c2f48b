#include "corvina/media/fail_list.h"

#include <new>

#include "corvina/media/media_paths.h"
#include "shared/path_record.h"
#include "shared/headunit_interface.h"

// The disk may still be settling when the purge runs at start-up or right after insertion.
static constexpr DWORD FAIL_INDEX_RETRY_MS = 500;

// Records read with one ReadFile. A full list read one record a call took 65,536 calls.
static const int FAIL_LIST_BLOCK_RECORDS = 64;

FailList::FailList()
    : texts(NULL), textUnits(0), textCapacity(0), starts(NULL), count(0), capacity(0),
      records(NULL) {}

FailList::~FailList() {
    Clear();
}

void FailList::Clear() {
    index.Clear();
    delete[] records;
    delete[] starts;
    delete[] texts;
    records = NULL;
    starts = NULL;
    texts = NULL;
    textUnits = 0;
    textCapacity = 0;
    count = 0;
    capacity = 0;
}

const WCHAR* FailList::RecordAt(int i) const {
    if (i < 0 || i >= count) {
        return NULL;
    }
    return texts + starts[i];
}

// Grows an array to hold at least needed elements, doubling it; FALSE when memory cannot be had.
template <class T> static BOOL Reserve(T** array, DWORD used, DWORD* capacity, DWORD needed) {
    if (needed <= *capacity) {
        return TRUE;
    }
    DWORD grown = *capacity < 4096 ? 4096 : *capacity;
    while (grown < needed) {
        grown *= 2;
    }
    T* larger = new (std::nothrow) T[grown];
    if (larger == NULL) {
        return FALSE;
    }
    if (used > 0) {
        memcpy(larger, *array, used * sizeof(T));
    }
    delete[] * array;
    *array = larger;
    *capacity = grown;
    return TRUE;
}

BOOL FailList::AppendRecord(const BYTE* record, DWORD size) {
    DWORD recordCapacity = DWORD(capacity);
    if (!Reserve(&texts, textUnits, &textCapacity, textUnits + MAX_PATH) ||
        !Reserve(&starts, DWORD(count), &recordCapacity, DWORD(count) + 1)) {
        return FALSE;
    }
    capacity = int(recordCapacity);
    DWORD length = 0;
    // A record cut at 259 units would name another file: it is passed over, never marked.
    if (!DecodePathRecord(record, size, texts + textUnits, &length)) {
        return TRUE;
    }
    starts[count++] = textUnits;
    textUnits += length + 1;
    return TRUE;
}

void FailList::Index() {
    delete[] records;
    records = NULL;
    index.Clear();
    if (count == 0) {
        return;
    }
    records = new (std::nothrow) const WCHAR*[size_t(count)];
    if (records == NULL) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        records[i] = texts + starts[i];
    }
    index.Build(records, count);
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
    const BOOL result = ReadRecords(file);
    CloseHandle(file);
    Index();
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
// time from that block's start, so exactly the records before the error are kept.
BOOL FailList::ReadRecords(HANDLE file) {
    BYTE* block = new (std::nothrow) BYTE[FAIL_LIST_BLOCK_RECORDS * PATH_RECORD_BYTES];
    if (block == NULL) {
        return ReadOneByOne(file, 0);
    }
    BOOL result = TRUE;
    int read = 0; // records
    while (result && read < FAIL_LIST_MAX_RECORDS) {
        const int remaining = FAIL_LIST_MAX_RECORDS - read;
        const int wanted =
            remaining < FAIL_LIST_BLOCK_RECORDS ? remaining : FAIL_LIST_BLOCK_RECORDS;
        const DWORD start = SetFilePointer(file, 0, NULL, FILE_CURRENT);
        DWORD bytes = 0;
        if (!ReadFile(file, block, DWORD(wanted) * PATH_RECORD_BYTES, &bytes, NULL)) {
            result = start != INVALID_SET_FILE_POINTER &&
                     SetFilePointer(file, LONG(start), NULL, FILE_BEGIN) == start &&
                     ReadOneByOne(file, read);
            break;
        }
        if (bytes == 0) {
            break;
        }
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
        if (PathEquals(texts + starts[i], path)) {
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
