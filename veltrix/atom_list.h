// The flat list of every atom the scan visited, in file order, with each atom's nesting level.
// Everything after the scan works from this list and positioned reads of the input file.
#pragma once

#include <windows.h>

#define ATOM_LIST_CAPACITY 1024
#define ATOM_NAME_BYTES 20
// Dotted paths ("moov.udta.meta.ilst.xxxx") are built in a buffer of this many bytes.
#define ATOM_PATH_BYTES 200

enum ContainerKind {
    CONTAINER_PARENT = 0,       // a pure container, entered
    CONTAINER_DUAL = 1,         // data of its own before its children
    CONTAINER_CHILD = 2,        // a leaf, stepped over
    CONTAINER_UNRECOGNISED = 3, // not in the known-atom table
};

enum BoxKind {
    BOX_SIMPLE = 0,
    BOX_VERSIONED = 1,       // version byte and flags follow the name
    BOX_UUID = 2,            // extended type
    BOX_PACKED_LANGUAGE = 3, // 3GPP asset with a packed language code
    BOX_ANY = 4,
};

enum UuidForm {
    UUID_FORM_SHORT = 0,
    UUID_FORM_VERSION5 = 1,
    UUID_FORM_OTHER = 3,
};

struct AtomRecord {
    short number;
    DWORD start;
    DWORD length;         // 1 for a level-1 mdat with a 64-bit size
    DWORD longLengthHigh; // the 64-bit size of such an mdat
    DWORD longLengthLow;
    BYTE name[ATOM_NAME_BYTES]; // four name bytes, or the 16 bytes of a long-form uuid
    char* itemName;             // a free-form item's name text (on its "name" record), or NULL
    BYTE containerKind;
    BYTE boxKind;
    DWORD typeCode;
    WORD language;
    BYTE level;
    DWORD next;
    BYTE uuidForm;
};

extern AtomRecord atomList[ATOM_LIST_CAPACITY];
extern WORD atomCount;

// Appends a record; FALSE (and nothing recorded) when the list is full.
BOOL AddAtom(const AtomRecord* record);

// The nearest record before index whose level is level - 1; 0 when there is none.
int ParentOf(int index, int level);

// The level of an atom starting at offset, from the byte ranges of the recorded atoms.
int LevelAt(DWORD offset);

// The name of the innermost recorded container holding the byte range, or "FILE_LEVEL". out holds
// at least ATOM_NAME_BYTES bytes.
void EnclosingContainerName(DWORD pos, DWORD size, char* out);

// The dotted path of a record by byte range, into a buffer of ATOM_PATH_BYTES bytes. Paths deeper
// than the buffer are cut at its end.
void AtomPath(int index, char* out);

// TRUE when the record's four name bytes are these.
BOOL AtomNamed(int index, const char* name);

// Frees the item names and empties the list.
void ResetAtomList();
