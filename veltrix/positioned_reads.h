// The input file of the passes after the scan, and reads at absolute offsets. A read that reaches
// past the end of the file leaves zeros where the file had no bytes.
#pragma once

#include <windows.h>

#include <stdio.h>

// Opens the input file for reading unless it is open already; records the result.
void OpenInput(LPCWSTR path);
void CloseInput();
BOOL InputIsOpen();

// Reads count bytes at offset from stream into buffer, zero-filling what the file does not hold.
// Returns the number of bytes read from the file.
DWORD ReadStreamAt(FILE* stream, void* buffer, DWORD offset, DWORD count);

// The same on the input file.
DWORD ReadBytesAt(void* buffer, DWORD offset, DWORD count);
BYTE ReadByteAt(DWORD offset);
WORD ReadU16At(DWORD offset);
DWORD ReadU32At(DWORD offset);

// Big-endian numbers in memory.
WORD ReadU16BE(const BYTE* bytes);
DWORD ReadU32BE(const BYTE* bytes);
ULONGLONG ReadU64BE(const BYTE* bytes);
