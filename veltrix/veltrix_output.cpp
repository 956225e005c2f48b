/*
 * Returns the report and error streams set by SetVeltrixOutput, or the process's own streams while
 * none is set.
 */
#include "veltrix/veltrix_output.h"

#include <stdio.h>

static FILE* routedOut = NULL;
static FILE* routedErr = NULL;

FILE* VeltrixStdout() {
    return routedOut != NULL ? routedOut : stdout;
}

FILE* VeltrixStderr() {
    return routedErr != NULL ? routedErr : stderr;
}

void SetVeltrixOutput(FILE* out, FILE* err) {
    routedOut = out;
    routedErr = err;
}
