/*
 * Prints one line for each known asset atom directly inside moov.udta. Each asset is read, at most
 * ASSET_READ_BYTES of it, into the zeroed shared buffer assetBytes, and its fields are then read
 * through At at fixed offsets, so a short atom prints zeros instead of reading past the buffer.
 * ReportAsset fills the buffer before any printing helper reads it.
 */
#include "veltrix/user_data_report.h"

#include <stdio.h>

#include "veltrix/atom_list.h"
#include "veltrix/language_code.h"
#include "veltrix/positioned_reads.h"
#include "veltrix/text_printers.h"
#include "veltrix/veltrix_output.h"

// Asset texts are short; an atom's bytes past this many are not printed.
#define ASSET_READ_BYTES 65536
// Zero bytes after the atom's bytes, so that fixed offsets past a short atom read zeros.
#define ASSET_MARGIN_BYTES 32

static BYTE assetBytes[ASSET_READ_BYTES + ASSET_MARGIN_BYTES];

// Relies on a record's descendants following it with higher levels: each component is sought after
// the previous match, and a record below the current level ends the search. For "moov.udta", moov
// is sought at level 1 from index 1, then udta at level 2 after it. A component that is not four
// characters long matches nothing.
int FindAtom(const char* path, BYTE boxKind) {
    int found = -1;
    int from = 1;
    int level = 1;
    const char* component = path;
    while (component != NULL && *component != 0) {
        const char* dot = strchr(component, '.');
        const size_t length = dot != NULL ? (size_t)(dot - component) : strlen(component);
        int match = -1;
        for (int i = from; i < atomCount && length == 4; ++i) {
            const AtomRecord* record = &atomList[i];
            if (record->level < level) {
                break;
            }
            if (record->level == level && record->boxKind == boxKind &&
                memcmp(record->name, component, 4) == 0) {
                match = i;
                break;
            }
        }
        if (match < 0) {
            return found;
        }
        found = match;
        from = match + 1;
        ++level;
        component = dot != NULL ? dot + 1 : NULL;
    }
    return found;
}

// Bytes left after offset, or zero when offset is at or past n: Remaining(10, 14) is 0.
static DWORD Remaining(DWORD n, DWORD offset) {
    return n > offset ? n - offset : 0;
}

// Offsets are clamped into the buffer; past the atom's bytes everything reads as zero.
static const BYTE* At(DWORD offset) {
    // An offset of ASSET_READ_BYTES or more lands on the margin, so a read of up to four bytes
    // there gives zeros.
    return assetBytes + (offset < ASSET_READ_BYTES ? offset : ASSET_READ_BYTES);
}

static void PrintLanguage(const char* format, DWORD offset) {
    char language[4];
    UnpackLanguage(ReadU16BE(At(offset)), language);
    fprintf(VeltrixStdout(), format, language);
}

static DWORD Utf8Length(DWORD offset, DWORD n) {
    const DWORD available = Remaining(n, offset);
    const BYTE* text = At(offset);
    DWORD length = 0;
    // A text with no zero byte ends at the atom's last byte, so the caller's offset + length + 1
    // then passes n.
    while (length < available && text[length] != 0) {
        ++length;
    }
    return length;
}

static BOOL IsUtf16(DWORD offset, DWORD n) {
    return Remaining(n, offset) >= 2 && At(offset)[0] == 0xFE && At(offset)[1] == 0xFF;
}

// Prints the zero-terminated text at offset and returns where the byte after its terminator is.
static DWORD PrintTerminatedText(DWORD offset, DWORD n) {
    if (IsUtf16(offset, n)) {
        // units counts from the mark itself, so the mark is among the bytes handed to PrintText.
        // For FE FF 00 41 00 00, units is 2, four bytes are printed, and the result is offset + 6,
        // past the two-byte terminator.
        const DWORD units = Utf16Length(At(offset), Remaining(n, offset));
        PrintText(At(offset), 2 * units, FALSE);
        return offset + 2 * units + 2;
    }
    const DWORD length = Utf8Length(offset, n);
    PrintText(At(offset), length, FALSE);
    return offset + length + 1;
}

static const char* RoleText(BYTE role) {
    switch (role) {
    case 0:
        return " (Role: shooting location) ";
    case 1:
        return " (Role: real location) ";
    case 2:
        return " (Role: fictional location) ";
    default:
        return " (Role: [reserved]) ";
    }
}

static void PrintLocation(DWORD n) {
    FILE* out = VeltrixStdout();
    PrintLanguage("[lang=%s] ", 12);
    fprintf(out, IsUtf16(14, n) ? "(utf16) " : "(utf8) ");
    fprintf(out, "Location: ");
    // role is the offset of the one-byte role after the name's terminator. Longitude, latitude and
    // altitude follow it as three 16.16 values at role + 1, role + 5 and role + 9.
    const DWORD role = PrintTerminatedText(14, n);
    fprintf(out, "%s", RoleText(*At(role)));
    fprintf(out, "[Long %lf", FixedPointValue(ReadU32BE(At(role + 1))));
    fprintf(out, " Lat %lf", FixedPointValue(ReadU32BE(At(role + 5))));
    fprintf(out, " Alt %lf ", FixedPointValue(ReadU32BE(At(role + 9))));
    DWORD notes = n;
    // A body is printed only when a byte follows the 13 fixed bytes. Otherwise notes stays n and
    // no notes are printed.
    if (role + 13 < n) {
        fprintf(out, " Body: ");
        notes = PrintTerminatedText(role + 13, n);
    }
    fprintf(out, "]");
    if (notes < n) {
        fprintf(out, " Notes: ");
        PrintTerminatedText(notes, n);
    }
    fprintf(out, "\n");
}

static void PrintKeywords(DWORD n) {
    FILE* out = VeltrixStdout();
    const BYTE count = *At(14);
    fprintf(out, "[Keyword count=%u", count);
    PrintLanguage(" lang=%s]", 12);
    DWORD offset = 15;
    // Each keyword is a length byte followed by that many bytes. A length that runs past the atom
    // is clamped to what remains.
    for (int k = 0; k < count && offset < n; ++k) {
        const DWORD length = *At(offset);
        ++offset;
        const DWORD available = Remaining(n, offset);
        PrintText(At(offset), length < available ? length : available, TRUE);
        offset += length;
    }
    fprintf(out, "\n");
}

static void PrintFourBytes(const char* format, DWORD offset) {
    char text[12];
    NameToUtf8(At(offset), 4, text);
    fprintf(VeltrixStdout(), format, text);
}

static void ReportAsset(int index) {
    FILE* out = VeltrixStdout();
    const AtomRecord* record = &atomList[index];
    const DWORD name = ReadU32BE(record->name);
    const DWORD n = record->length < ASSET_READ_BYTES ? record->length : ASSET_READ_BYTES;
    static const char* const TEXT_ASSETS[] = {"titl", "auth", "perf", "gnre",
                                              "dscp", "cprt", "albm"};
    BOOL textAsset = FALSE;
    for (const char* asset : TEXT_ASSETS) {
        textAsset = textAsset || name == ReadU32BE((const BYTE*)asset);
    }
    const BOOL known = textAsset || name == 0x636C7366 /* clsf */ ||
                       name == 0x6B797764 /* kywd */ || name == 0x6C6F6369 /* loci */ ||
                       name == 0x72746E67 /* rtng */ || name == 0x79727263 /* yrrc */;
    if (!known) {
        return;
    }
    // Clearing the buffer first keeps bytes of an earlier, longer atom from showing past this
    // atom's n.
    memset(assetBytes, 0, sizeof assetBytes);
    ReadBytesAt(assetBytes, record->start, n);

    char nameText[12];
    NameToUtf8(record->name, 4, nameText);
    fprintf(out, "User data \"%s\" ", nameText);
    if (textAsset) {
        PrintLanguage("[lang=%s", 12);
        DWORD textLength = Remaining(n, 14);
        BYTE track = 0;
        // The track is the atom's last byte, read from the file so that it is found even when the
        // atom is longer than the buffer. It is cut off the text only when that byte is among the
        // printed ones. For a 20-byte atom ending in 3, the text is 6 - 1 = 5 bytes.
        if (name == 0x616C626D /* albm */ && record->length > 14) {
            track = ReadByteAt(record->start + record->length - 1);
            if (track != 0 && record->length <= ASSET_READ_BYTES) {
                --textLength;
            }
        }
        PrintTaggedText(At(14), textLength);
        if (track != 0) {
            fprintf(out, "  |  Track: %u", track);
        }
        fprintf(out, "\n");
    } else if (name == 0x636C7366 /* clsf */) {
        PrintFourBytes("[Classification Entity=%s", 12);
        fprintf(out, " | Index=%u", ReadU16BE(At(16)));
        PrintLanguage(" lang=%s", 18);
        PrintTaggedText(At(20), Remaining(n, 20));
        fprintf(out, "\n");
    } else if (name == 0x6B797764 /* kywd */) {
        PrintKeywords(n);
    } else if (name == 0x6C6F6369 /* loci */) {
        PrintLocation(n);
    } else if (name == 0x72746E67 /* rtng */) {
        PrintFourBytes("[Rating Entity=%s", 12);
        PrintFourBytes(" | Criteria=%s", 16);
        PrintLanguage(" lang=%s", 20);
        PrintTaggedText(At(22), Remaining(n, 22));
        fprintf(out, "\n");
    } else {
        // Only yrrc reaches this branch: its 16-bit value at offset 12 is printed.
        fprintf(out, ": %u\n", ReadU16BE(At(12)));
    }
}

void ReportUserData() {
    const int userData = FindAtom("moov.udta", BOX_SIMPLE);
    if (userData < 0) {
        return;
    }
    const int level = atomList[userData].level;
    // Records after udta belong to it until one at its level or above; only its direct children,
    // one level deeper, are reported.
    for (int i = userData + 1; i < atomCount; ++i) {
        if (atomList[i].level <= level) {
            break;
        }
        if (atomList[i].level == level + 1) {
            ReportAsset(i);
        }
    }
}
