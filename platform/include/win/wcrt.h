// The C runtime's wide-string routines for WCHAR (one UTF-16 code unit). They are C++ overloads
// beside the host's wchar_t routines, so TEXT("...") literals pick these. The wide streams come
// with <stdio.h>, as on the head unit: <windows.h> brings no FILE, so a program file that uses
// one says so by including <stdio.h>, and the Windows build finds it there too.
#pragma once

// The host's own declarations come first, so that the std namespace imports only those and the
// overloads below stay out of it (the C++ library takes the address of std::wcstol, which an
// overload would make ambiguous). <cwchar> names the type FILE, as the host's <wchar.h> does, but
// no stream, no printf and no wide stream: those need <stdio.h>.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "win/types.h"

size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t max);
WCHAR* wcscpy(WCHAR* dest, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dest, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dest, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dest, const WCHAR* src, size_t count);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle);
WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle);

// Case-insensitive comparison: each unit is folded to lower case first.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);

// wsprintfW knows %s (a WCHAR string), %S and %hs (an 8-bit string), %c, %d, %i, %u, %x, %X and
// %%, with the flags '-' and '0', a width, a precision for strings and the size prefixes l, h and
// ll (I64). Its output, like the platform's, stops at 1024 units including the terminator.
int wsprintfW(WCHAR* out, const WCHAR* format, ...);
int wvsprintfW(WCHAR* out, const WCHAR* format, va_list args);
// The same with an explicit capacity (units, terminator included); the result never overruns it.
int _snwprintf(WCHAR* out, size_t capacity, const WCHAR* format, ...);
int _vsnwprintf(WCHAR* out, size_t capacity, const WCHAR* format, va_list args);

WCHAR* _itow(int value, WCHAR* out, int radix);
int _wtoi(const WCHAR* s);
long wcstol(const WCHAR* s, WCHAR** end, int radix);
