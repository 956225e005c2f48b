// The table of atoms Veltrix knows: for each name, where it may stand and how the scan treats it.
#pragma once

#include <windows.h>

#define KNOWN_ATOM_ROWS 175

struct KnownAtom {
    const char* name;
    const char* parents[5];
    BYTE containerKind;
    BYTE boxKind;
};

extern const KnownAtom knownAtoms[KNOWN_ATOM_ROWS];

// The row for an atom named name (four bytes) inside the container named parent ("FILE_LEVEL" at
// the top); 0 when the atom is not recognised there. path, when given, is the dotted path that
// decides for a "data" atom; otherwise the path of the most recently recorded atom is used.
int KnownAtomIndex(const BYTE* name, const char* parent, BOOL fromScan, const char* path);
