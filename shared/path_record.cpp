#include "shared/path_record.h"

BOOL EncodePathRecord(const WCHAR* path, BYTE* record) {
    const size_t length = wcsnlen(path, PATH_RECORD_UNITS);
    if (length > PATH_RECORD_UNITS - 1) {
        return FALSE;
    }
    memset(record, 0, PATH_RECORD_BYTES);
    for (size_t i = 0; i < length; ++i) {
        record[2 * i] = BYTE(path[i] & 0xFF);
        record[2 * i + 1] = BYTE(path[i] >> 8);
    }
    return TRUE;
}

BOOL DecodePathRecord(const BYTE* record, DWORD count, WCHAR* text) {
    const DWORD bytes = count < PATH_RECORD_BYTES ? count : PATH_RECORD_BYTES;
    size_t length = 0;
    for (DWORD at = 0; at < bytes; at += 2) {
        const BYTE high = at + 1 < bytes ? record[at + 1] : 0;
        const WCHAR unit = WCHAR(record[at] | (WCHAR(high) << 8));
        if (unit == 0) {
            break;
        }
        if (length == PATH_RECORD_UNITS - 1) {
            text[length] = 0;
            return FALSE;
        }
        text[length++] = unit;
    }
    text[length] = 0;
    return TRUE;
}

BOOL WritePathRecord(HANDLE file, const WCHAR* path) {
    BYTE record[PATH_RECORD_BYTES];
    if (!EncodePathRecord(path, record)) {
        return FALSE;
    }
    DWORD written = 0;
    return WriteFile(file, record, PATH_RECORD_BYTES, &written, NULL) &&
           written == PATH_RECORD_BYTES;
}

PathRecordRead ReadPathRecord(HANDLE file, WCHAR* text) {
    BYTE record[PATH_RECORD_BYTES];
    memset(record, 0, sizeof(record));
    DWORD read = 0;
    text[0] = 0;
    if (!ReadFile(file, record, PATH_RECORD_BYTES, &read, NULL)) {
        return PATH_RECORD_READ_FAILED;
    }
    if (read == 0) {
        return PATH_RECORD_END;
    }
    if (!DecodePathRecord(record, read, text)) {
        text[0] = 0;
        return PATH_RECORD_CUT;
    }
    return PATH_RECORD_READ;
}
