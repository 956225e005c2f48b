// The metadata pass of an MPEG-4 file: one report line per item value, and the capture of title,
// artist, album and year into CapturedTags.
#pragma once

#include <windows.h>

// Walks the atom list and prints every item value. The scan ran and the input file is open.
void ReportItems();

// Prints the value of the "data" (or short-form "uuid") record at index and captures it when it
// is text. Does nothing when the input file is not open.
void PrintItemValue(int index);
