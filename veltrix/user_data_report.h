// The report of a 3GPP file: one line for each asset atom (title, author, location, ...) that
// stands directly in the movie's user data.
#pragma once

#include <windows.h>

// Prints the report. The scan ran and the input file is open.
void ReportUserData();

// The record at the end of a dotted path of four-character names ("moov.udta"), every component
// of the given box kind. When a later component is missing, the record of the last one found;
// -1 when the first is missing.
int FindAtom(const char* path, BYTE boxKind);
