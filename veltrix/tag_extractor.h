// One run of the tag extractor on one file: remove the previous outputs, read the tags and the
// cover, write the tags profile file, and tell the audio player.
#pragma once

#include <windows.h>

#define PASS_METADATA 102
#define PASS_ARTWORK 103

// Runs one pass on the file; any other pass number does nothing. Returns 1.
int RunPass(int pass, LPCWSTR path);

// The whole run; returns the program's exit code (0). Ends the program through ExitFatally on a
// file it refuses.
int RunTagExtractor(LPCWSTR path);

// Forgets everything a run left in the process (atom list, scan, input file, captured tags), so
// that another run in the same process starts afresh.
void ResetVeltrix();
