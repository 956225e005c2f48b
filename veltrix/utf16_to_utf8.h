// The report's text as UTF-8, converted by Veltrix itself: the C runtime's wide output follows
// the locale (the desktop runtime's default "C" locale stops at the first character beyond
// ASCII), so the report would differ between builds and devices. This conversion gives the same
// bytes everywhere.
#pragma once

#include <windows.h>

// Bytes that out must hold for count units: a unit takes at most 3 bytes (a pair of them 4).
#define UTF8_BYTES_PER_UNIT 3

// Converts count units into out and returns the bytes written. A surrogate pair is one character;
// a lone surrogate, which no character stands for, becomes U+FFFD, as Windows converts it.
DWORD Utf16ToUtf8(const WCHAR* text, DWORD count, char* out);
