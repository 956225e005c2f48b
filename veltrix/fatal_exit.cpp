/*
 * Flushes both output streams so buffered report text is kept, then hands the code to the
 * installed handler, or to exit.
 */
#include "veltrix/fatal_exit.h"

#include <stdio.h>

#include "veltrix/veltrix_output.h"

static FatalExitHandler fatalExitHandler = NULL;

void SetFatalExitHandler(FatalExitHandler handler) {
    fatalExitHandler = handler;
}

void ExitFatally(int code) {
    fflush(VeltrixStdout());
    fflush(VeltrixStderr());
    if (fatalExitHandler != NULL) {
        fatalExitHandler(code);
    }
    exit(code);
}
