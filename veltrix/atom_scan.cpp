#include "veltrix/atom_scan.h"

#include <stdio.h>

#include "veltrix/atom_list.h"
#include "veltrix/fatal_exit.h"
#include "veltrix/known_atoms.h"
#include "veltrix/positioned_reads.h"
#include "veltrix/text_printers.h"
#include "veltrix/veltrix_output.h"

// A free-form item's name is kept up to this many bytes; real names are a few dozen.
#define ITEM_NAME_MAX_BYTES 1024
#define UUID_BYTES 16

static BOOL scannedOnce = FALSE;
static int fileKind = FILE_KIND_NONE;
static FILE* scanFile = NULL;
static DWORD fileSize = 0;

int FileKind() {
    return fileKind;
}

void ResetAtomScan() {
    if (scanFile != NULL) {
        fclose(scanFile);
    }
    scanFile = NULL;
    scannedOnce = FALSE;
    fileKind = FILE_KIND_NONE;
    fileSize = 0;
    ResetAtomList();
}

static void FinishScan() {
    if (scanFile != NULL) {
        fclose(scanFile);
    }
    scanFile = NULL;
    scannedOnce = TRUE;
}

static DWORD FourCC(const char* text) {
    return ReadU32BE((const BYTE*)text);
}

static int FileKindOfBrand(const BYTE* brandBytes) {
    static const char* const MPEG4_BRANDS[] = {"M4A ", "M4B ", "M4P ", "M4V ", "avc1",
                                               "iso2", "isom", "mp41", "mp42", "MSNV"};
    static const char* const GPP_BRANDS[] = {"3gp4", "3gp5", "mmp4"};
    static const char* const GPP_RELEASE6_BRANDS[] = {"3ge6", "3gg6", "3gp6", "3gr6", "3gs6"};
    static const char* const GPP2_BRANDS[] = {"3g2a", "3g2b", "kddi"};
    const DWORD brand = ReadU32BE(brandBytes);
    for (const char* known : MPEG4_BRANDS) {
        if (brand == FourCC(known)) {
            return FILE_KIND_MPEG4;
        }
    }
    for (const char* known : GPP_BRANDS) {
        if (brand == FourCC(known)) {
            return FILE_KIND_3GPP;
        }
    }
    for (const char* known : GPP_RELEASE6_BRANDS) {
        if (brand == FourCC(known)) {
            return FILE_KIND_3GPP_RELEASE6;
        }
    }
    for (const char* known : GPP2_BRANDS) {
        if (brand == FourCC(known)) {
            return FILE_KIND_3GPP2;
        }
    }
    return FILE_KIND_NONE;
}

static void CheckBrand(const BYTE* brandBytes) {
    fileKind = FileKindOfBrand(brandBytes);
    if (fileKind != FILE_KIND_NONE) {
        return;
    }
    if (ReadU32BE(brandBytes) == 0x71742020) {
        fprintf(VeltrixStdout(), "Zeltorn error: Quicktime movie files are not supported.\n");
    } else {
        char brand[12];
        NameToUtf8(brandBytes, 4, brand);
        fprintf(VeltrixStdout(), "Zeltorn error: unsupported MPEG-4 file brand found '%s'\n",
                brand);
    }
    FinishScan();
    ExitFatally(EXIT_REFUSED);
}

static WORD PackedLanguageOf(const BYTE* name, DWORD pos) {
    static const char* const AT_12[] = {"kywd", "loci", "perf", "titl", "gnre",
                                        "albm", "auth", "cprt", "dscp"};
    DWORD offset = 0;
    for (const char* asset : AT_12) {
        if (memcmp(name, asset, 4) == 0) {
            offset = 12;
        }
    }
    if (memcmp(name, "rtng", 4) == 0) {
        offset = 20;
    } else if (memcmp(name, "clsf", 4) == 0) {
        offset = 18;
    }
    if (offset == 0) {
        return 0;
    }
    BYTE bytes[2];
    ReadStreamAt(scanFile, bytes, pos + offset, 2);
    return ReadU16BE(bytes);
}

// Short-form uuids carry a four-character name and a small type code; others keep all 16 bytes,
// their first three fields turned to little-endian order.
static void ClassifyUuid(DWORD pos, AtomRecord* record) {
    BYTE uuid[UUID_BYTES];
    ReadStreamAt(scanFile, uuid, pos + 8, UUID_BYTES);
    if (uuid[8] == 0 && uuid[9] == 0 && uuid[10] == 0 && uuid[11] == 0) {
        record->uuidForm = UUID_FORM_SHORT;
        memset(record->name, 0, ATOM_NAME_BYTES);
        memcpy(record->name, uuid, 4);
        const DWORD code = ReadU32BE(uuid + 4);
        record->typeCode = code < 22 ? code : 0;
        return;
    }
    record->uuidForm = (uuid[6] >> 4) == 5 ? UUID_FORM_VERSION5 : UUID_FORM_OTHER;
    static const int ORDER[UUID_BYTES] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    memset(record->name, 0, ATOM_NAME_BYTES);
    for (int i = 0; i < UUID_BYTES; ++i) {
        record->name[i] = uuid[ORDER[i]];
    }
}

// The name text of a free-form item ("----", then "mean", then this "name" atom).
static void StoreItemName(int index, DWORD pos, DWORD size) {
    if (index < 2 || !AtomNamed(index - 1, "mean") || !AtomNamed(index - 2, "----") || size < 12) {
        return;
    }
    DWORD count = size - 12;
    if (count > ITEM_NAME_MAX_BYTES) {
        count = ITEM_NAME_MAX_BYTES;
    }
    char* text = (char*)calloc(count + 1, 1);
    if (text == NULL) {
        return;
    }
    ReadStreamAt(scanFile, text, pos + 12, count);
    atomList[index].itemName = text;
}

// Where the atom after this one starts, as its container kind says; 0 when the scan cannot move
// forward from here.
static ULONGLONG NextPosition(const AtomRecord* record, const char* enclosing, int currentLevel) {
    const ULONGLONG pos = record->start;
    const ULONGLONG size = record->length;
    ULONGLONG next = pos + size;
    switch (record->containerKind) {
    case CONTAINER_PARENT:
        next = pos + 8;
        break;
    case CONTAINER_DUAL:
        if (memcmp(record->name, "meta", 4) == 0) {
            next = pos + 12; // after the version and flags
        } else if (memcmp(record->name, "schi", 4) == 0 && strcmp(enclosing, "sinf") == 0) {
            next = pos + 8;
        }
        break;
    case CONTAINER_CHILD:
        if (record->level == 1 && size == 1) {
            next = pos + record->longLengthLow;
        }
        break;
    default: {
        const int parent = ParentOf(record->number, currentLevel);
        if (atomList[parent].containerKind == CONTAINER_DUAL) {
            next = (ULONGLONG)atomList[parent].start + atomList[parent].length;
        }
        break;
    }
    }
    // Byte ranges of a damaged file may send the scan back; it always moves on instead.
    if (next <= pos) {
        next = pos + size;
    }
    return next > pos ? next : 0;
}

// Opens the file and notes its size, held to 32 bits.
static BOOL OpenScanFile(LPCWSTR path) {
    scanFile = _wfopen(path, TEXT("rb"));
    if (scanFile == NULL) {
        return FALSE;
    }
    fseek(scanFile, 0, SEEK_END);
    const long long end = ftell(scanFile);
    fileSize = end < 0 ? 0 : (end > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (DWORD)end);
    fseek(scanFile, 0, SEEK_SET);
    return TRUE;
}

// The file must open with an ftyp atom of a brand Veltrix knows; it is the first atom listed.
// Returns its length, held to the file's size.
static DWORD AddFileType() {
    BYTE header[12];
    ReadStreamAt(scanFile, header, 0, sizeof header);
    if (memcmp(header + 4, "ftyp", 4) != 0) {
        fprintf(VeltrixStderr(),
                "\nZeltorn error: bad mpeg4 file (ftyp atom missing or alignment error).\n\n");
        FinishScan();
        ExitFatally(EXIT_NOT_MPEG4);
    }
    CheckBrand(header + 8);

    AtomRecord record;
    memset(&record, 0, sizeof record);
    memcpy(record.name, "ftyp", 4);
    record.length = ReadU32BE(header);
    if (record.length > fileSize) {
        record.length = fileSize;
    }
    record.level = 1;
    record.containerKind = CONTAINER_CHILD;
    record.boxKind = BOX_SIMPLE;
    AddAtom(&record);
    return record.length;
}

// An atom's header as the scan reads it at its position.
struct AtomHeader {
    BYTE bytes[12]; // size, name, and the word after the name
    DWORD size;
    BOOL corrupted;   // a 'data' child longer than its parent, cut to fit
    BOOL longMdat;    // a top-level mdat with a 64-bit size
    BOOL steppedOver; // any other atom with a 64-bit size
};

static const BYTE* NameOf(const AtomHeader* atom) {
    return atom->bytes + 4;
}

// A 'data' atom longer than the parent just listed is cut to the parent's contents.
static void CheckDataChild(AtomHeader* atom) {
    const AtomRecord* last = &atomList[atomCount - 1];
    if (memcmp(NameOf(atom), "data", 4) != 0 || last->containerKind != CONTAINER_PARENT ||
        last->length >= atom->size) {
        return;
    }
    atom->size = last->length >= 8 ? last->length - 8 : 0;
    char parentName[12];
    NameToUtf8(last->name, 4, parentName);
    fprintf(VeltrixStdout(),
            "Zeltorn warning: the 'data' child of the '%s' atom seems to be corrupted.\n",
            parentName);
    atom->corrupted = TRUE;
}

// Any atom but a top-level mdat with a 64-bit size is stepped over whole, neither entered nor
// read: its contents sit 8 bytes later than the parser expects. FALSE when the size is unusable.
static BOOL ReadSteppedOverSize(DWORD pos, AtomHeader* atom) {
    BYTE sizeBytes[8];
    ReadStreamAt(scanFile, sizeBytes, pos + 8, sizeof sizeBytes);
    const ULONGLONG longSize = ReadU64BE(sizeBytes);
    if ((longSize >> 32) != 0 || longSize < 16) {
        return FALSE;
    }
    atom->size = (DWORD)longSize > fileSize ? fileSize - pos : (DWORD)longSize;
    atom->steppedOver = TRUE;
    return TRUE;
}

// Reads the header of the atom at pos; FALSE when the scan ends there.
static BOOL ReadAtomHeader(DWORD pos, int currentLevel, AtomHeader* atom) {
    memset(atom, 0, sizeof *atom);
    // A header cut off by the end of the file ends the scan.
    if (fileSize - pos < 12) {
        return FALSE;
    }
    ReadStreamAt(scanFile, atom->bytes, pos, sizeof atom->bytes);
    atom->size = ReadU32BE(atom->bytes);
    if (atom->size > fileSize) {
        atom->size = fileSize - pos;
    }
    if (atom->size == 0 && ReadU32BE(NameOf(atom)) == 0) {
        return FALSE; // trailing zero bytes
    }
    CheckDataChild(atom);
    atom->longMdat = atom->size == 1 && currentLevel == 1 && memcmp(NameOf(atom), "mdat", 4) == 0;
    if (atom->size == 1 && !atom->longMdat && !ReadSteppedOverSize(pos, atom)) {
        return FALSE;
    }
    // An atom shorter than its own header leaves no place where the next one could start.
    return atom->longMdat || atom->size == 0 || atom->size >= 8;
}

// The atom's record as the table of known atoms describes it, with what its own bytes add.
static void DescribeAtom(const AtomHeader* atom, DWORD pos, int currentLevel,
                         const KnownAtom* known, AtomRecord* record) {
    const BYTE* name = NameOf(atom);
    memset(record, 0, sizeof *record);
    memcpy(record->name, name, 4);
    record->start = pos;
    record->length = atom->size;
    record->level = (BYTE)currentLevel;
    record->containerKind = known->containerKind;
    record->boxKind = atom->corrupted ? (BYTE)BOX_SIMPLE : known->boxKind;
    if (memcmp(name, "uuid", 4) == 0) {
        ClassifyUuid(pos, record);
    }
    if (known->boxKind == BOX_VERSIONED && !atom->corrupted) {
        record->typeCode = ReadU32BE(atom->bytes + 8);
    }
    if (known->boxKind == BOX_PACKED_LANGUAGE) {
        record->language = PackedLanguageOf(name, pos);
    }
}

// A top-level mdat's 64-bit size; one past 32 bits ends the program. FALSE when it is smaller
// than its own 16-byte header.
static BOOL ReadLongMdatSize(DWORD pos, AtomRecord* record) {
    BYTE sizeBytes[8];
    ReadStreamAt(scanFile, sizeBytes, pos + 8, sizeof sizeBytes);
    const ULONGLONG longSize = ReadU64BE(sizeBytes);
    if ((longSize >> 32) != 0 || longSize >= MDAT_64BIT_LIMIT) {
        fprintf(VeltrixStdout(),
                "You must be off your block thinking I'm going to tag a file that is at "
                "LEAST %llu bytes long.\n",
                (unsigned long long)longSize);
        fprintf(VeltrixStdout(), "Zeltorn doesn't have full 64-bit support");
        FinishScan();
        ExitFatally(EXIT_REFUSED);
    }
    if (longSize < 16) {
        return FALSE;
    }
    record->longLengthHigh = 0;
    record->longLengthLow = (DWORD)longSize;
    return TRUE;
}

// Lists the atom at pos and finds where the next one starts; FALSE when the scan ends here.
static BOOL ScanAtomAt(DWORD pos, int currentLevel, DWORD* next) {
    AtomHeader atom;
    if (!ReadAtomHeader(pos, currentLevel, &atom)) {
        return FALSE;
    }
    char enclosing[ATOM_NAME_BYTES];
    EnclosingContainerName(pos, atom.size, enclosing);
    const int row = KnownAtomIndex(NameOf(&atom), enclosing, TRUE, NULL);
    AtomRecord record;
    DescribeAtom(&atom, pos, currentLevel, &knownAtoms[row], &record);
    if (atom.longMdat && !ReadLongMdatSize(pos, &record)) {
        return FALSE;
    }
    AddAtom(&record);
    const int index = atomCount - 1;
    if (memcmp(NameOf(&atom), "name", 4) == 0) {
        StoreItemName(index, pos, atom.size);
    }
    if (atom.size == 0) {
        return FALSE;
    }
    const ULONGLONG after = atom.steppedOver
                                ? (ULONGLONG)pos + atom.size
                                : NextPosition(&atomList[index], enclosing, currentLevel);
    if (after == 0 || after >= fileSize) {
        return FALSE;
    }
    *next = (DWORD)after;
    return TRUE;
}

void ScanAtoms(LPCWSTR path) {
    if (scannedOnce) {
        return;
    }
    if (!OpenScanFile(path)) {
        scannedOnce = TRUE;
        return;
    }
    const DWORD fileTypeLength = AddFileType();
    DWORD pos = fileTypeLength;
    int currentLevel = 1;
    // An ftyp shorter than its header leaves no place where the next atom could start.
    BOOL scanning = fileTypeLength >= 8;
    while (scanning && pos < fileSize && atomCount < ATOM_LIST_CAPACITY) {
        scanning = ScanAtomAt(pos, currentLevel, &pos);
        if (scanning) {
            currentLevel = LevelAt(pos);
        }
    }
    FinishScan();
}
