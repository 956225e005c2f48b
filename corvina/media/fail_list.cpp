#include "corvina/media/fail_list.h"

#include <new>

#include "corvina/media/media_paths.h"
#include "shared/path_record.h"
#include "shared/headunit_interface.h"

// The disk may still be settling when the purge runs at start-up or right after insertion.
static constexpr DWORD FAIL_INDEX_RETRY_MS = 500;

FailList::FailList() {}

FailList::~FailList() {
    Clear();
}

void FailList::Clear() {
    for (ItemNode* node = paths.head; node != nullptr; node = node->next) {
        delete[] static_cast<WCHAR*>(node->item);
    }
    paths.Clear();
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
    BOOL result = TRUE;
    for (int record = 0; record < FAIL_LIST_MAX_RECORDS; ++record) {
        WCHAR text[MAX_PATH];
        const PathRecordRead read = ReadPathRecord(file, text);
        if (read == PATH_RECORD_READ_FAILED) {
            result = FALSE;
            break;
        }
        if (read == PATH_RECORD_END) {
            break;
        }
        if (read == PATH_RECORD_CUT) {
            continue; // its first 259 units would name another file: never mark that one
        }
        WCHAR* copy = new (std::nothrow) WCHAR[MAX_PATH];
        if (copy == nullptr) {
            result = FALSE;
            break;
        }
        wcscpy(copy, text);
        if (!paths.Append(copy)) {
            delete[] copy;
            result = FALSE;
            break;
        }
    }
    CloseHandle(file);
    return result;
}

BOOL FailList::Contains(const WCHAR* path) const {
    for (ItemNode* node = paths.head; node != nullptr; node = node->next) {
        if (PathEquals(static_cast<const WCHAR*>(node->item), path)) {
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
