// Printing of metadata texts to Veltrix's output: 8-bit names, UTF-8 values and UTF-16 asset texts.
#pragma once

#include <windows.h>

// Four (or count) ISO 8859-1 name bytes as UTF-8 into out (2 * count + 1 bytes), ending at a zero
// byte.
void NameToUtf8(const BYTE* bytes, int count, char* out);

// Prints text as UTF-8 (Utf16ToUtf8), flushing the stream before and after.
void PrintWide(const WCHAR* text, DWORD count);

// Converts n bytes of UTF-8 and prints them; prints nothing when the conversion gives none.
void PrintUtf8Text(const BYTE* bytes, DWORD n);

// " (utf16)] : " or " (utf8)] : " and the text, UTF-16 when it starts with the mark FE FF.
void PrintTaggedText(const BYTE* bytes, DWORD n);

// The same with " (utf16): " and " (utf8): ", printed only with withTag.
void PrintText(const BYTE* bytes, DWORD n, BOOL withTag);

// count units from big-endian byte pairs, starting after the mark with skipMark.
void Utf16BeToWide(const BYTE* bytes, DWORD count, BOOL skipMark, WCHAR* out);

// Units before the first zero unit among the n / 2 units of bytes; n / 2 when none is zero.
DWORD Utf16Length(const BYTE* bytes, DWORD n);

// A 16.16 fixed-point number with a signed integer part.
double FixedPointValue(DWORD value);
