/*
 * Keeps one input file open for the passes after the scan and reads from it at absolute offsets.
 * Every read goes through ReadStreamAt, which zero-fills whatever the file cannot supply, so
 * callers always get count defined bytes.
 */
#include "veltrix/positioned_reads.h"

#include <stdio.h>

static FILE* inputFile = NULL;
static BOOL inputOpen = FALSE;

void OpenInput(LPCWSTR path) {
    // A second call before CloseInput keeps the current file.
    if (inputOpen) {
        return;
    }
    inputFile = _wfopen(path, TEXT("rb"));
    inputOpen = inputFile != NULL;
}

void CloseInput() {
    if (inputOpen) {
        fclose(inputFile);
    }
    inputFile = NULL;
    inputOpen = FALSE;
}

BOOL InputIsOpen() {
    return inputOpen;
}

DWORD ReadStreamAt(FILE* stream, void* buffer, DWORD offset, DWORD count) {
    DWORD got = 0;
    // A failed seek or a missing stream reads nothing, so the whole buffer becomes zeros and 0 is
    // returned.
    if (stream != NULL && fseek(stream, (long)offset, SEEK_SET) == 0) {
        got = (DWORD)fread(buffer, 1, count, stream);
    }
    memset((BYTE*)buffer + got, 0, count - got);
    return got;
}

DWORD ReadBytesAt(void* buffer, DWORD offset, DWORD count) {
    return ReadStreamAt(inputOpen ? inputFile : NULL, buffer, offset, count);
}

BYTE ReadByteAt(DWORD offset) {
    BYTE value = 0;
    ReadBytesAt(&value, offset, 1);
    return value;
}

WORD ReadU16At(DWORD offset) {
    BYTE bytes[2];
    ReadBytesAt(bytes, offset, 2);
    return ReadU16BE(bytes);
}

DWORD ReadU32At(DWORD offset) {
    BYTE bytes[4];
    ReadBytesAt(bytes, offset, 4);
    return ReadU32BE(bytes);
}

WORD ReadU16BE(const BYTE* bytes) {
    return (WORD)((bytes[0] << 8) | bytes[1]);
}

DWORD ReadU32BE(const BYTE* bytes) {
    return ((DWORD)bytes[0] << 24) | ((DWORD)bytes[1] << 16) | ((DWORD)bytes[2] << 8) | bytes[3];
}

ULONGLONG ReadU64BE(const BYTE* bytes) {
    // The word at bytes 0 to 3 is the high half.
    return ((ULONGLONG)ReadU32BE(bytes) << 32) | ReadU32BE(bytes + 4);
}
