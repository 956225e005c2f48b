/*
 * Prints each metadata item value found in the atom list and keeps the text of four items for the
 * tags output. ReportItems walks the records the scan stored, finds every "data" atom, labels it
 * with the name of its item atom and hands it to PrintItemValue. PrintItemValue reads the payload
 * from the open input file and picks a printer from the value's type code and the item name. Text
 * values are converted from UTF-8, printed, and copied into CapturedTags when the item is title,
 * artist, album or year; cover art is only counted. The scan must have filled the atom list and
 * OpenInput must have run first, since every read goes through the positioned-read functions.
 */
#include "veltrix/metadata_items.h"

#include <stdio.h>

#include "veltrix/atom_list.h"
#include "veltrix/captured_tags.h"
#include "veltrix/item_value_names.h"
#include "veltrix/positioned_reads.h"
#include "veltrix/text_printers.h"
#include "veltrix/utf8_to_utf16.h"
#include "veltrix/veltrix_output.h"

// Type codes of a data atom as stored in its record: UTF-8 text, and a big-endian integer.
#define TYPE_UTF8 1
#define TYPE_INTEGER 21
// Every UTF-8 sequence gives at least one unit per four bytes, so this much of a text decides
// whether it converts to fewer than 128 units; the rest of a longer value is never needed.
#define TEXT_READ_BYTES 1024
// Non-text payloads are read and printed this many bytes at a time, so a long value needs no
// buffer of its own size.
#define COPY_CHUNK_BYTES 4096

// Compares exactly four bytes; both arguments must hold four.
static BOOL NameIs(const BYTE* name, const char* text) {
    return memcmp(name, text, 4) == 0;
}

// The target is chosen by the item's name alone: the position of a value in the atom list says
// nothing about which item it belongs to. The first byte must be 0xA9 (the copyright sign of
// ©nam, ©ART, ©alb, ©day): ffmpeg and mutagen write the album artist as aART after the artist,
// and a capture by the last three bytes would make every compilation's album artist the artist.
static WCHAR* CaptureTarget(const BYTE* itemName, DWORD* capacity) {
    // Requiring the fifth byte to be zero limits the match to four-byte names.
    if (itemName[0] != 0xA9 || itemName[4] != 0) {
        return NULL;
    }
    const char* tail = (const char*)itemName + 1;
    if (memcmp(tail, "ART", 3) == 0) {
        *capacity = TAG_TEXT_UNITS;
        return CapturedTags.artist;
    }
    if (memcmp(tail, "alb", 3) == 0) {
        *capacity = TAG_TEXT_UNITS;
        return CapturedTags.album;
    }
    if (memcmp(tail, "nam", 3) == 0) {
        *capacity = TAG_TEXT_UNITS;
        return CapturedTags.title;
    }
    if (memcmp(tail, "day", 3) == 0) {
        *capacity = TAG_YEAR_UNITS;
        return CapturedTags.year;
    }
    return NULL;
}

// The item atom is the record right before the data record. The value is copied up to capacity
// minus one units and always terminated, so a year longer than TAG_YEAR_UNITS - 1 units is cut
// short. A second value for the same item overwrites the first, so the last one wins.
static void CaptureValue(int index, const WCHAR* value) {
    DWORD capacity = 0;
    WCHAR* target = CaptureTarget(atomList[index - 1].name, &capacity);
    if (target == NULL) {
        return;
    }
    DWORD i = 0;
    for (; i + 1 < capacity && value[i] != 0; ++i) {
        target[i] = value[i];
    }
    target[i] = 0;
}

static void PrintHexValue(DWORD start, DWORD length) {
    FILE* out = VeltrixStdout();
    fprintf(out, "hex 0x");
    BYTE chunk[COPY_CHUNK_BYTES];
    DWORD done = 0;
    while (done < length) {
        const DWORD take = length - done < COPY_CHUNK_BYTES ? length - done : COPY_CHUNK_BYTES;
        ReadBytesAt(chunk, start + done, take);
        for (DWORD i = 0; i < take; ++i) {
            fprintf(out, "%02X", chunk[i]);
            const DWORD k = done + i + 1;
            if (k % 4 == 0) {
                fprintf(out, " ");
            }
            if (k % 16 == 0 && k >= 32) {
                fprintf(out, "\n\t\t\t");
            }
        }
        done += take;
    }
    if (length > 0) {
        fprintf(out, "\n");
    }
}

// The payload as 8-bit text, up to its first zero byte.
static void PrintByteText(DWORD start, DWORD length) {
    FILE* out = VeltrixStdout();
    BYTE chunk[COPY_CHUNK_BYTES];
    DWORD done = 0;
    while (done < length) {
        const DWORD take = length - done < COPY_CHUNK_BYTES ? length - done : COPY_CHUNK_BYTES;
        ReadBytesAt(chunk, start + done, take);
        // A zero byte in any chunk ends the text there and stops reading; without one the whole
        // length prints. An empty payload prints just the line break.
        const BYTE* zero = (const BYTE*)memchr(chunk, 0, take);
        const DWORD count = zero != NULL ? (DWORD)(zero - chunk) : take;
        fwrite(chunk, 1, count, out);
        if (zero != NULL) {
            break;
        }
        done += take;
    }
    fprintf(out, "\n");
}

// The payload length chooses the width: 1, 2, 4 or 8 bytes, read big-endian from head. Any other
// length prints nothing, not even a line break.
static void PrintIntegerValue(const BYTE* name, const BYTE* head, DWORD payloadLength) {
    FILE* out = VeltrixStdout();
    switch (payloadLength) {
    case 1:
        if (NameIs(name, "cpil") || NameIs(name, "pcst")) {
            // Only a byte of exactly 1 prints true; 2 or 255 print false.
            fprintf(out, head[0] == 1 ? "true\n" : "false\n");
        } else if (NameIs(name, "stik")) {
            const char* kind = MediaKindName(head[0]);
            if (kind != NULL) {
                fprintf(out, "%s\n", kind);
            } else {
                fprintf(out, "Unknown value: %hhu\n", head[0]);
            }
        } else if (NameIs(name, "rtng")) {
            // 2 and 0 have their own names; every other byte prints as explicit.
            fprintf(out, head[0] == 2   ? "Clean Content\n"
                         : head[0] == 0 ? "Inoffensive\n"
                                        : "Explicit Content\n");
        } else {
            fprintf(out, "%hhu\n", head[0]);
        }
        break;
    case 2:
        fprintf(out, "%hu\n", ReadU16BE(head));
        break;
    case 4: {
        const DWORD value = ReadU32BE(head);
        if (NameIs(name, "sfID")) {
            const char* store = StoreName(value);
            if (store != NULL) {
                fprintf(out, "%s (%lu)\n", store, (unsigned long)value);
            } else {
                fprintf(out, "Unknown (%lu)\n", (unsigned long)value);
            }
        } else {
            fprintf(out, "%lu\n", (unsigned long)value);
        }
        break;
    }
    case 8:
        fprintf(out, "%llu\n", (unsigned long long)ReadU64BE(head));
        break;
    default:
        break;
    }
}

// head holds at most the first eight payload bytes. Only the hex and byte-text printers read the
// payload again from the file.
static void PrintOtherValue(const AtomRecord* record, const BYTE* name, DWORD start,
                            DWORD payloadLength) {
    FILE* out = VeltrixStdout();
    // Zero-filled first: a value shorter than the fields read from it (a 2-byte trkn, a 1-byte
    // gnre) reads zeros there, never what the stack held.
    BYTE head[8];
    memset(head, 0, sizeof head);
    ReadBytesAt(head, start, payloadLength < sizeof head ? payloadLength : sizeof head);
    if (NameIs(name, "trkn") || NameIs(name, "disk")) {
        // Number and total are the words at bytes 2 and 4, so the payload 00 00 00 03 00 0C 00 00
        // prints "3 of 12". A total of zero prints nothing, not even a line break.
        const WORD number = ReadU16BE(head + 2);
        const WORD total = ReadU16BE(head + 4);
        if (total != 0) {
            fprintf(out, "%hu of %hu\n", number, total);
        }
    } else if (NameIs(name, "gnre")) {
        const WORD value = ReadU16BE(head);
        // Only a payload of two bytes or fewer is looked up. A longer one prints the out-of-bound
        // line even when its first word is a valid genre.
        const char* genre = payloadLength <= 2 ? GenreName(value) : NULL;
        if (genre != NULL) {
            fprintf(out, "%s\n", genre);
        } else {
            fprintf(out, " out of bound value - %hu\n", value);
        }
    } else if (NameIs(name, "purl") || NameIs(name, "egid")) {
        PrintByteText(start, payloadLength);
    } else if (record->typeCode == TYPE_INTEGER && (record->length < 21 || record->length == 24)) {
        PrintIntegerValue(name, head, payloadLength);
    } else {
        PrintHexValue(start, payloadLength);
    }
}

void PrintItemValue(int index) {
    // index must be at least 1, because the item name is taken from the record before it. An index
    // out of range, or a closed input, prints nothing.
    if (!InputIsOpen() || index <= 0 || index >= atomCount) {
        return;
    }
    const AtomRecord* record = &atomList[index];
    DWORD headerSize = 16;
    DWORD shortest = 12;
    // Short-form uuid records have a 20-byte header and must be longer than 16 bytes; the other
    // form uses 36 for both.
    if (record->boxKind == BOX_UUID) {
        headerSize = record->uuidForm == UUID_FORM_SHORT ? 20 : 36;
        shortest = record->uuidForm == UUID_FORM_SHORT ? 16 : 36;
    }
    // A record no longer than this prints nothing, not even a line break; ReportItems adds the
    // break for data records under 13 bytes.
    if (record->length <= shortest) {
        return;
    }
    // An atom too short for its header has an empty value, and nothing is read for it.
    const DWORD payloadLength = record->length > headerSize ? record->length - headerSize : 0;
    const DWORD start = record->start + headerSize;
    const BYTE* name = atomList[index - 1].name;

    if (record->typeCode != TYPE_UTF8) {
        PrintOtherValue(record, name, start, payloadLength);
        return;
    }
    // Only the first TEXT_READ_BYTES bytes are read, and the zero placed after them ends the text
    // for the converter.
    BYTE text[TEXT_READ_BYTES + 1];
    const DWORD count = payloadLength < TEXT_READ_BYTES ? payloadLength : TEXT_READ_BYTES;
    ReadBytesAt(text, start, count);
    text[count] = 0;
    WCHAR value[UTF16_VALUE_UNITS];
    // A text the converter rejects prints only the line break below and is never captured.
    if (Utf8ToUtf16(text, count, value)) {
        PrintWide(value, UTF16_VALUE_UNITS);
        CaptureValue(index, value);
    }
    fprintf(VeltrixStdout(), "\n");
}

void ReportItems() {
    FILE* out = VeltrixStdout();
    int pieces = 0;
    for (int i = 0; i < atomCount; ++i) {
        const AtomRecord* record = &atomList[i];
        if (AtomNamed(i, "data")) {
            // The item is the record that contains this data atom, found through the data atom's
            // level.
            const int item = ParentOf(i, record->level);
            const DWORD code = record->typeCode;
            const BOOL isCover = AtomNamed(item, "covr");
            // Type 0 is handled along with text and integers; it is not UTF-8, so it ends in
            // PrintOtherValue, which chooses by item name and otherwise prints hex.
            if (code == 0 || code == TYPE_UTF8 || code == TYPE_INTEGER) {
                if (AtomNamed(item, "----")) {
                    // A freeform item prints only when a "name" atom immediately precedes the data
                    // atom, and that atom's itemName labels the line.
                    if (i > 0 && AtomNamed(i - 1, "name")) {
                        const char* itemName = atomList[i - 1].itemName;
                        fprintf(out, "Atom \"%s\" [%s] contains: ", "----",
                                itemName != NULL ? itemName : "");
                        PrintItemValue(i);
                    }
                } else if (isCover) {
                    // Cover art of any type code is counted, never printed.
                    ++pieces;
                } else {
                    // Each of the four name bytes can take two UTF-8 bytes, so 8 bytes plus a
                    // terminator fit in 12.
                    char name[12];
                    NameToUtf8(atomList[item].name, 4, name);
                    fprintf(out, "Atom \"%s\" contains: ", name);
                    PrintItemValue(i);
                }
            } else if (isCover) {
                ++pieces;
            }
            // A record this short is too short for PrintItemValue to print anything, so this break
            // ends its line.
            if (record->length < 13) {
                fprintf(out, "\n");
            }
        } else if (record->boxKind == BOX_UUID && record->uuidForm == UUID_FORM_SHORT &&
                   record->typeCode == TYPE_UTF8) {
            char name[12];
            NameToUtf8(record->name, 4, name);
            fprintf(out, "Atom uuid=\"%s\" contains: ", name);
            PrintItemValue(i);
        }
    }
    // One summary line covers all cover atoms, worded in the singular for one piece; there is no
    // line when there are none.
    if (pieces == 1) {
        fprintf(out, "Atom \"covr\" contains: %i piece of artwork\n", pieces);
    } else if (pieces > 1) {
        fprintf(out, "Atom \"covr\" contains: %i pieces of artwork\n", pieces);
    }
}
