// Where Veltrix writes its report, warnings and errors: standard output and standard error, unless
// a test or the fuzzer routes them elsewhere.
#pragma once

#include <windows.h>

#include <stdio.h>

FILE* VeltrixStdout();
FILE* VeltrixStderr();

// NULL for either stream restores the process's own.
void SetVeltrixOutput(FILE* out, FILE* err);
