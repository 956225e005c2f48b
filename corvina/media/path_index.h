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
    // they are not copied. FALSE, with the index empty, when memory cannot be had.
    BOOL Build(const WCHAR* const* texts, int count);
    void Clear();
    BOOL IsBuilt() const { return slots != NULL; }
    // TRUE when some indexed text equals the path without regard to case.
    BOOL Contains(const WCHAR* path) const;

private:
    const WCHAR** slots; // open addressing; NULL: empty
    DWORD* hashes;       // of the text in the slot of the same number
    DWORD mask;          // the number of slots minus one, a power of two minus one
};
