#include "shared/path_record.h"

// TRUE on a host that keeps the low byte of a unit first, as the records do (the head unit's
// processor and a PC both): there a record's bytes are its units as they lie in memory.
static BOOL HostIsLittleEndian() {
    const WCHAR probe = 1;
    BYTE first = 0;
    memcpy(&first, &probe, 1);
    return first == 1;
}

BOOL EncodePathRecord(const WCHAR* path, BYTE* record) {
    const size_t length = wcsnlen(path, PATH_RECORD_UNITS);
    if (length > PATH_RECORD_UNITS - 1) {
        return FALSE;
    }
    // A playlist of 1,000 songs is encoded at each hand-off: copied whole where the byte order
    // allows. memcpy is never given zero units, whose source may be no buffer at all.
    if (length > 0 && HostIsLittleEndian()) {
        memcpy(record, path, length * sizeof(WCHAR));
    } else {
        for (size_t i = 0; i < length; ++i) {
            record[2 * i] = BYTE(path[i] & 0xFF);
            record[2 * i + 1] = BYTE(path[i] >> 8);
        }
    }
    memset(record + length * sizeof(WCHAR), 0, PATH_RECORD_BYTES - length * sizeof(WCHAR));
    return TRUE;
}

BOOL DecodePathRecord(const BYTE* record, DWORD count, WCHAR* text, DWORD* length) {
    const DWORD bytes = count < PATH_RECORD_BYTES ? count : PATH_RECORD_BYTES;
    // The units present, as a zero-filled read buffer holds them: a lone last byte is the low byte
    // of a unit whose high byte is zero. Copied whole where the byte order allows, since a fail
    // list of 65,536 records is decoded at each scan of its folder. An empty read may come with no
    // record buffer at all: memcpy is never given zero units.
    DWORD units = bytes / 2;
    if (units > 0 && HostIsLittleEndian()) {
        memcpy(text, record, units * sizeof(WCHAR));
    } else {
        for (DWORD i = 0; i < units; ++i) {
            text[i] = WCHAR(record[2 * i] | (WCHAR(record[2 * i + 1]) << 8));
        }
    }
    if (bytes % 2 == 1) {
        text[units++] = record[bytes - 1];
    }
    const DWORD found = DWORD(wcsnlen(text, units));
    if (found < PATH_RECORD_UNITS) {
        text[found] = 0;
        if (length != NULL) {
            *length = found;
        }
        return TRUE;
    }
    // All 260 units hold text: a further one after the 259 that fit.
    text[PATH_RECORD_UNITS - 1] = 0;
    if (length != NULL) {
        *length = PATH_RECORD_UNITS - 1;
    }
    return FALSE;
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
