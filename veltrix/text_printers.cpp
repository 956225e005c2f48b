/*
 * Converts atom names and text payloads to UTF-8 and writes them to the Veltrix output stream.
 * Names are converted byte by byte. Payload text is printed as UTF-16 when it starts with the
 * big-endian mark FE FF and is otherwise converted from UTF-8. All wide text goes out through
 * PrintWide in chunks.
 */
#include "veltrix/text_printers.h"

#include <stdio.h>

#include "veltrix/utf16_to_utf8.h"
#include "veltrix/utf8_to_utf16.h"
#include "veltrix/veltrix_output.h"

#define PRINT_CHUNK_UNITS 256

void NameToUtf8(const BYTE* bytes, int count, char* out) {
    int used = 0;
    // Each byte is taken as a code point below 256. ASCII bytes copy as they are, and a byte of
    // 0x80 or more becomes two bytes, so 0xA9 gives C2 A9. out needs 2 * count + 1 bytes, and a
    // zero byte ends the name early.
    for (int i = 0; i < count && bytes[i] != 0; ++i) {
        const BYTE b = bytes[i];
        if (b < 0x80) {
            out[used++] = (char)b;
        } else {
            out[used++] = (char)(0xC0 | (b >> 6));
            out[used++] = (char)(0x80 | (b & 0x3F));
        }
    }
    out[used] = 0;
}

void PrintWide(const WCHAR* text, DWORD count) {
    FILE* out = VeltrixStdout();
    fflush(out);
    char bytes[PRINT_CHUNK_UNITS * UTF8_BYTES_PER_UNIT];
    DWORD done = 0;
    // Stops at count units or at the first zero unit, whichever comes first.
    while (done < count && text[done] != 0) {
        DWORD take = 0;
        while (take < PRINT_CHUNK_UNITS && done + take < count && text[done + take] != 0) {
            ++take;
        }
        // A surrogate pair stays whole within one chunk.
        const WCHAR last = text[done + take - 1];
        // Only a full chunk can split a pair. Its high surrogate moves to the next chunk, leaving
        // 255 units in this one.
        if (take == PRINT_CHUNK_UNITS && last >= 0xD800 && last <= 0xDBFF) {
            --take;
        }
        fwrite(bytes, 1, Utf16ToUtf8(text + done, take, bytes), out);
        done += take;
    }
    fflush(out);
}

void PrintUtf8Text(const BYTE* bytes, DWORD n) {
    WCHAR text[UTF16_VALUE_UNITS];
    if (Utf8ToUtf16(bytes, n, text)) {
        PrintWide(text, UTF16_VALUE_UNITS);
    }
}

static BOOL HasMark(const BYTE* bytes, DWORD n) {
    return n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
}

static void PrintUtf16AfterMark(const BYTE* bytes, DWORD n) {
    // The unit count leaves out the two mark bytes and stops at the first zero unit; the extra
    // unit from calloc terminates the text.
    const DWORD units = Utf16Length(bytes + 2, n - 2);
    WCHAR* text = (WCHAR*)calloc(units + 1, sizeof(WCHAR));
    if (text == NULL) {
        return;
    }
    Utf16BeToWide(bytes, units, TRUE, text);
    PrintWide(text, units);
    free(text);
}

void PrintTaggedText(const BYTE* bytes, DWORD n) {
    FILE* out = VeltrixStdout();
    if (HasMark(bytes, n)) {
        fprintf(out, " (utf16)] : ");
        PrintUtf16AfterMark(bytes, n);
    } else {
        fprintf(out, " (utf8)] : ");
        PrintUtf8Text(bytes, n);
    }
}

void PrintText(const BYTE* bytes, DWORD n, BOOL withTag) {
    FILE* out = VeltrixStdout();
    if (HasMark(bytes, n)) {
        if (withTag) {
            fprintf(out, " (utf16): ");
        }
        PrintUtf16AfterMark(bytes, n);
    } else {
        if (withTag) {
            fprintf(out, " (utf8): ");
        }
        PrintUtf8Text(bytes, n);
    }
}

void Utf16BeToWide(const BYTE* bytes, DWORD count, BOOL skipMark, WCHAR* out) {
    const BYTE* from = skipMark ? bytes + 2 : bytes;
    for (DWORD i = 0; i < count; ++i) {
        out[i] = (WCHAR)((from[2 * i] << 8) | from[2 * i + 1]);
    }
}

DWORD Utf16Length(const BYTE* bytes, DWORD n) {
    // An odd last byte is ignored: an n of 7 gives at most 3 units.
    const DWORD units = n / 2;
    for (DWORD i = 0; i < units; ++i) {
        if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) {
            return i;
        }
    }
    // An unterminated text ends with the atom.
    return units;
}

double FixedPointValue(DWORD value) {
    // The value is signed 16.16 fixed point: the high half is a signed whole part and the low half
    // is a fraction over 65536. 0x00018000 gives 1.5, and 0xFFFF8000 gives -1 + 0.5 = -0.5.
    const short whole = (short)(WORD)(value >> 16);
    return (double)whole + (double)(value & 0xFFFF) / 65536.0;
}
