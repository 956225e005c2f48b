// The C runtime's <stdio.h> with the wide streams of the head unit's runtime: the host's own
// header, then the WCHAR overloads that open by device path and write UTF-16 text.
// No #pragma once: each program's include path links this file, and each link passes on to the
// next <stdio.h> until the host's is reached; the guard below keeps one set of declarations.
#include_next <stdio.h>

#if defined(__cplusplus) && !defined(PLATFORM_WIDE_STREAMS)
#define PLATFORM_WIDE_STREAMS
// Buffered streams opened by device path.
FILE* _wfopen(const char16_t* path, const char16_t* mode);
// Wide output: the UTF-16 text is written to the (byte-oriented) stream as UTF-8.
int wprintf(const char16_t* format, ...);
int fwprintf(FILE* stream, const char16_t* format, ...);
int fputws(const char16_t* text, FILE* stream);
#endif
