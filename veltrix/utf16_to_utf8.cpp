/*
 * Converts UTF-16 units to UTF-8 bytes with no terminator added. Utf16ToUtf8 joins each valid
 * surrogate pair into one code point and turns a lone surrogate into U+FFFD, and PutCodePoint
 * writes each code point in one to four bytes.
 */
#include "veltrix/utf16_to_utf8.h"

#define REPLACEMENT_CHARACTER 0xFFFD

static BOOL IsHighSurrogate(DWORD unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

static BOOL IsLowSurrogate(DWORD unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

static DWORD PutCodePoint(DWORD codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = (char)codePoint;
        return 1;
    }
    // For example, U+00E9 becomes C3 A9.
    if (codePoint < 0x800) {
        out[0] = (char)(0xC0 | (codePoint >> 6));
        out[1] = (char)(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = (char)(0xE0 | (codePoint >> 12));
        out[1] = (char)(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = (char)(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (codePoint >> 18));
    out[1] = (char)(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = (char)(0x80 | (codePoint & 0x3F));
    return 4;
}

DWORD Utf16ToUtf8(const WCHAR* text, DWORD count, char* out) {
    DWORD used = 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD codePoint = text[i];
        if (IsHighSurrogate(codePoint) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i then
            // skips the low unit.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + ((DWORD)text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            codePoint = REPLACEMENT_CHARACTER;
        }
        used += PutCodePoint(codePoint, out + used);
    }
    return used;
}
