// The conversion of UTF-8 metadata text into the UTF-16 that the profile file and the wide output
// take. A value is kept only when it has fewer than UTF16_VALUE_UNITS units.
#pragma once

#include <windows.h>

// Units of a converted value's buffer: at most 127 units and the terminator.
#define UTF16_VALUE_UNITS 128

// Converts the text (ending at its first zero byte or after count bytes) into out, which holds
// UTF16_VALUE_UNITS units. FALSE, with out empty, when the text is empty, starts a sequence with an
// invalid lead byte, or needs 128 units or more. A sequence cut short by the end of the text ends
// the conversion; a code point above U+10FFFF ends it too. Unlike the device's multibyte routines
// this never bounds the result further by the code page's character count.
BOOL Utf8ToUtf16(const BYTE* bytes, DWORD count, WCHAR* out);
