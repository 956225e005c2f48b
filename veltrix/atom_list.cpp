/*
 * Keeps a fixed array of atom records, appended in file order by AddAtom, each linked to the next
 * index through next. Queries work either from level numbers (ParentOf) or from byte ranges
 * (LevelAt, EnclosingContainerName, AtomPath). Their backward loops stop above index 0, so record
 * 0 is never returned as a parent or encloser. ResetAtomList frees the item names before zeroing
 * the array, so it must run before the list is refilled.
 */
#include "veltrix/atom_list.h"

AtomRecord atomList[ATOM_LIST_CAPACITY];
WORD atomCount = 0;

BOOL AddAtom(const AtomRecord* record) {
    if (atomCount >= ATOM_LIST_CAPACITY) {
        return FALSE;
    }
    AtomRecord* added = &atomList[atomCount];
    *added = *record;
    // The record's number is its own index in the list.
    added->number = (short)atomCount;
    added->next = 0;
    if (atomCount > 0) {
        atomList[atomCount - 1].next = atomCount;
    }
    ++atomCount;
    return TRUE;
}

int ParentOf(int index, int level) {
    if (index <= 0 || index > atomCount) {
        return 0;
    }
    for (int i = index - 1; i > 0; --i) {
        if (atomList[i].level == level - 1) {
            return i;
        }
    }
    return 0;
}

// Widened to 64 bits so that a start plus length past 4 GB does not wrap.
static ULONGLONG AtomEnd(const AtomRecord* record) {
    return (ULONGLONG)record->start + record->length;
}

// An offset equal to the end of a listed record takes that record's level, the first such in list
// order. Otherwise the level is 1 plus the number of records strictly containing the offset.
// Example: moov spanning 32..1032 at level 1, offset 40 gives level 2.
int LevelAt(DWORD offset) {
    int level = 1;
    for (int i = 0; i < atomCount; ++i) {
        const AtomRecord* record = &atomList[i];
        if (AtomEnd(record) == offset) {
            return record->level;
        }
        if (record->start < offset && offset < AtomEnd(record)) {
            ++level;
        }
    }
    // The record's level field is 8 bits wide.
    return level > 255 ? 255 : level;
}

static BOOL IsContainer(const AtomRecord* record) {
    return record->containerKind == CONTAINER_PARENT || record->containerKind == CONTAINER_DUAL;
}

static BOOL Encloses(const AtomRecord* outer, DWORD pos, DWORD size) {
    // The outer record must start strictly before pos, be longer than size, and end at or after
    // pos + size.
    return outer->start < pos && outer->length > size && AtomEnd(outer) >= (ULONGLONG)pos + size;
}

void EnclosingContainerName(DWORD pos, DWORD size, char* out) {
    // Searched from the last record backward, so the latest listed container that holds the range
    // wins.
    for (int i = atomCount - 1; i > 0; --i) {
        const AtomRecord* record = &atomList[i];
        if (Encloses(record, pos, size) && IsContainer(record)) {
            memcpy(out, record->name, 4);
            out[4] = 0;
            return;
        }
    }
    strcpy(out, "FILE_LEVEL");
}

// Writes bytes into the path buffer, dropping whatever falls outside it (the last byte stays the
// terminator).
static void PutPathBytes(char* path, int at, const void* bytes, int count) {
    const char* source = (const char*)bytes;
    for (int i = 0; i < count; ++i) {
        // Bytes at negative positions or at the terminator's place are dropped.
        if (at + i >= 0 && at + i < ATOM_PATH_BYTES - 1) {
            path[at + i] = source[i];
        }
    }
}

void AtomPath(int index, char* out) {
    memset(out, 0, ATOM_PATH_BYTES);
    if (index < 0 || index >= atomCount) {
        return;
    }
    const AtomRecord* atom = &atomList[index];
    // Each level takes five bytes, four name bytes and a dot. At level 3 the name sits at 10..13
    // with a dot at 9, and the enclosing names fill 5..8 and 0..3.
    int slot = 5 * (atom->level - 1);
    if (atom->boxKind == BOX_UUID) {
        PutPathBytes(out, slot, "uuid=", 5);
        PutPathBytes(out, slot + 5, atom->name, 4);
    } else {
        PutPathBytes(out, slot, atom->name, 4);
    }
    if (atom->level != 1) {
        PutPathBytes(out, slot - 1, ".", 1);
    }
    // Each earlier enclosing container fills the next slot to the left, until slot 0 has been
    // written.
    for (int i = index - 1; i > 0 && slot > 0; --i) {
        const AtomRecord* outer = &atomList[i];
        if (!Encloses(outer, atom->start, atom->length) || !IsContainer(outer)) {
            continue;
        }
        slot -= 5;
        if (slot < 0) {
            break;
        }
        PutPathBytes(out, slot, outer->name, 4);
        if (slot > 0) {
            PutPathBytes(out, slot - 1, ".", 1);
        }
    }
}

BOOL AtomNamed(int index, const char* name) {
    if (index < 0 || index >= atomCount) {
        return FALSE;
    }
    // Exactly four bytes are compared, so the name needs no terminator.
    return memcmp(atomList[index].name, name, 4) == 0;
}

void ResetAtomList() {
    for (int i = 0; i < atomCount; ++i) {
        free(atomList[i].itemName);
    }
    // Zeroing also sets every itemName back to NULL.
    memset(atomList, 0, sizeof atomList);
    atomCount = 0;
}
