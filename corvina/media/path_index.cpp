#include "corvina/media/path_index.h"

#include <new>

#include "corvina/media/media_paths.h"

// towlower of the units below 0x80, most units of most paths, without a call for each.
static const WCHAR* AsciiFold() {
    static WCHAR table[0x80];
    static BOOL filled = FALSE;
    if (!filled) {
        for (WCHAR unit = 0; unit < 0x80; ++unit) {
            table[unit] = WCHAR(towlower(unit));
        }
        filled = TRUE;
    }
    return table;
}

static DWORD Folded(WCHAR unit, const WCHAR* fold) {
    return unit < 0x80 ? fold[unit] : WCHAR(towlower(unit));
}

// FNV-1a over the folded units, two at a time, then mixed so that the low bits, which pick the
// slot, depend on every unit.
static DWORD FoldedHash(const WCHAR* text, const WCHAR* fold) {
    DWORD hash = 2166136261u;
    const WCHAR* at = text;
    for (; at[0] != 0 && at[1] != 0; at += 2) {
        hash = (hash ^ (Folded(at[0], fold) | (Folded(at[1], fold) << 16))) * 16777619u;
    }
    if (at[0] != 0) {
        hash = (hash ^ Folded(at[0], fold)) * 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    return hash;
}

PathIndex::PathIndex() : texts(NULL), slots(NULL), mask(0) {}

PathIndex::~PathIndex() {
    Clear();
}

void PathIndex::Clear() {
    delete[] slots;
    slots = NULL;
    texts = NULL;
    mask = 0;
}

BOOL PathIndex::Build(const WCHAR* const* indexed, int count) {
    Clear();
    if (count < 0 || count > 0x10000000) {
        return FALSE;
    }
    // At most half the slots are taken, so a probe soon meets an empty one.
    DWORD size = 16;
    while (size < DWORD(count) * 2) {
        size *= 2;
    }
    slots = new (std::nothrow) Slot[size];
    if (slots == NULL) {
        return FALSE;
    }
    for (DWORD i = 0; i < size; ++i) {
        slots[i].hash = 0;
        slots[i].number = 0;
    }
    texts = indexed;
    mask = size - 1;
    const WCHAR* fold = AsciiFold();
    for (int i = 0; i < count; ++i) {
        const DWORD hash = FoldedHash(texts[i], fold);
        DWORD at = hash & mask;
        while (slots[at].number != 0) {
            at = (at + 1) & mask;
        }
        slots[at].hash = hash;
        slots[at].number = DWORD(i) + 1;
    }
    return TRUE;
}

BOOL PathIndex::Contains(const WCHAR* path) const {
    if (slots == NULL || path == NULL) {
        return FALSE;
    }
    const DWORD hash = FoldedHash(path, AsciiFold());
    // Half the slots at least are empty, so the probe ends within the table.
    for (DWORD at = hash & mask; slots[at].number != 0; at = (at + 1) & mask) {
        if (slots[at].hash == hash && PathEquals(texts[slots[at].number - 1], path)) {
            return TRUE;
        }
    }
    return FALSE;
}
