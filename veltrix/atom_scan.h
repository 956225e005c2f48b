// One linear pass over an MPEG-4 file that records every atom it visits in the atom list. The
// scan also decides whether the file is acceptable at all and ends the program when it is not.
#pragma once

#include <windows.h>

#define FILE_KIND_NONE 0
#define FILE_KIND_MPEG4 100
#define FILE_KIND_3GPP 300
#define FILE_KIND_3GPP_RELEASE6 306
#define FILE_KIND_3GPP2 320

// A 64-bit media data size from this value on is refused.
#define MDAT_64BIT_LIMIT 4264967296ULL

// Scans the file once per process; later calls return at once.
void ScanAtoms(LPCWSTR path);

// The kind the major brand gave, FILE_KIND_NONE when no file was scanned.
int FileKind();

// Forgets the scan (closing its file if a fatal exit left it open) and empties the atom list.
void ResetAtomScan();
