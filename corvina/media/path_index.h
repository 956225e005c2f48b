// An index of path texts for lookups without regard to case whose cost does not grow with the
// number of texts: a hash table over the texts' units folded with towlower, the fold that _wcsicmp
// applies to each unit, so texts that _wcsicmp finds equal land in the same slot. Each hit is
// confirmed with _wcsicmp itself; the answer is that of comparing the path with every text.
#pragma once

#include <windows.h>

class PathIndex {
public:
    PathIndex();
    ~PathIndex();
    PathIndex(const PathIndex&) = delete;
    PathIndex& operator=(const PathIndex&) = delete;

    // Indexes count texts, which must stay where they are, as they are, while the index is used;
    // neither they nor the array naming them are copied. FALSE, with the index empty, when memory
    // cannot be had.
    BOOL Build(const WCHAR* const* texts, int count);
    void Clear();
    BOOL IsBuilt() const { return slots != NULL; }
    // TRUE when some indexed text equals the path without regard to case.
    BOOL Contains(const WCHAR* path) const;

private:
    // A text's hash and its number beside it, so that a probe reads one place: a table of 131,072
    // slots for a full fail list is met at random by every file of the folder.
    struct Slot {
        DWORD hash;
        DWORD number; // the text's place in texts plus one; 0: empty
    };
    const WCHAR* const* texts;
    Slot* slots;
    DWORD mask; // the number of slots minus one, a power of two minus one
};
