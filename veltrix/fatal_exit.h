// The end of the program on input it refuses (not MPEG-4, unsupported brand, oversized media data).
// The program ends through exit, so the at-exit handlers run; tests and the fuzzer install a
// handler that leaves the run instead, so that one process can go through many files.
#pragma once

#include <windows.h>

#define EXIT_NOT_MPEG4 1
#define EXIT_REFUSED 2

// The handler must not return; NULL restores exit.
typedef void (*FatalExitHandler)(int code);
void SetFatalExitHandler(FatalExitHandler handler);

[[noreturn]] void ExitFatally(int code);
