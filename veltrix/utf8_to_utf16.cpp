/*
 * Decodes UTF-8 up to its first zero byte into UTF-16 in a buffer of UTF16_VALUE_UNITS units.
 * Utf8ToUtf16 reads each lead byte to learn the sequence length, gathers the continuation bits,
 * and hands the units to Append, which reports when the buffer is full.
 */
#include "veltrix/utf8_to_utf16.h"

static BOOL Append(WCHAR* out, DWORD* used, WCHAR unit) {
    // One unit is kept for the terminator, so at most 127 units are stored.
    if (*used >= UTF16_VALUE_UNITS - 1) {
        return FALSE;
    }
    out[(*used)++] = unit;
    return TRUE;
}

BOOL Utf8ToUtf16(const BYTE* bytes, DWORD count, WCHAR* out) {
    out[0] = 0;
    DWORD length = 0;
    while (length < count && bytes[length] != 0) {
        ++length;
    }
    if (length == 0) {
        return FALSE;
    }
    DWORD used = 0;
    DWORD i = 0;
    while (i < length) {
        const BYTE lead = bytes[i];
        DWORD needed = 1;
        DWORD codePoint = lead;
        // A continuation byte cannot lead a sequence, and none starts above F7.
        if ((lead >= 0x80 && lead <= 0xBF) || lead > 0xF7) {
            out[0] = 0;
            return FALSE;
        } else if (lead >= 0xF0) {
            needed = 4;
            codePoint = lead & 0x07;
        } else if (lead >= 0xE0) {
            needed = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xC0) {
            needed = 2;
            codePoint = lead & 0x1F;
        }
        if (length - i < needed) {
            break;
        }
        ++i;
        // For E2 82 AC the value goes 0x2, then 0x82, then 0x20AC.
        for (DWORD k = 1; k < needed; ++k) {
            const BYTE next = bytes[i++];
            if (next < 0x80 || next > 0xBF) {
                break; // the stray byte is consumed and the sequence ends here
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint > 0x10FFFF) {
            break;
        }
        BOOL fits;
        if (codePoint > 0xFFFF) {
            // U+1F600 gives the pair D83D DE00. If the pair does not fit as a whole, the entire
            // value fails and out is emptied.
            const DWORD offset = codePoint - 0x10000;
            fits = Append(out, &used, (WCHAR)(0xD800 + (offset >> 10))) &&
                   Append(out, &used, (WCHAR)(0xDC00 + (codePoint & 0x3FF)));
        } else {
            fits = Append(out, &used, (WCHAR)codePoint);
        }
        if (!fits) {
            out[0] = 0;
            return FALSE;
        }
    }
    out[used] = 0;
    return TRUE;
}
