// The fixed 520-byte path record of the playlist, the fail lists and the play-file hand-off:
// UTF-16LE units, at most 259 of them, then zero bytes to the record's end.
#pragma once

#include <windows.h>

#include "shared/headunit_interface.h"

// Encodes a path into one record. FALSE, leaving the record untouched, when the path is longer
// than PATH_RECORD_UNITS - 1 units: a cut path would name another file.
BOOL EncodePathRecord(const WCHAR* path, BYTE* record);

// Decodes the text at the start of count bytes of a record into text (MAX_PATH units). The text
// ends at the first zero unit, after 259 units at the latest, or at the last whole unit of a short
// record; an odd last byte is the low byte of a unit whose high byte is zero, as a zero-filled
// read buffer makes it. FALSE when the text was cut: the record holds a further unit that is not
// zero after the 259 (no writer of records makes such a record; its cut text names another file).
// With length, the text's length in units is stored there.
BOOL DecodePathRecord(const BYTE* record, DWORD count, WCHAR* text, DWORD* length = NULL);

// Writes one record at the file's current position; TRUE only when all of it was written.
BOOL WritePathRecord(HANDLE file, const WCHAR* path);

enum PathRecordRead {
    PATH_RECORD_READ_FAILED = -1,
    PATH_RECORD_END = 0,
    PATH_RECORD_READ = 1,
    PATH_RECORD_CUT = 2, // a record was read whose path does not fit 259 units; text is empty
};

// Reads the next record (a short final block counts as one) and decodes it into text.
PathRecordRead ReadPathRecord(HANDLE file, WCHAR* text);
