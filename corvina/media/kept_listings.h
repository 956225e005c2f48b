// The listings of folders that a walk through the tree will list again, kept so that the walk
// reads each folder at most once. Going down, the walk keeps the listing of the folder it leaves,
// and takes it back when it comes up again; going up from where it began, it keeps the listing
// of the folder it leaves, which it enters once more when it comes round. Reading the parent
// again on every step up made a walk across a root of 3,000 folders read the root 3,000 times
// (74 s). The listings kept are those of the folders above the one listed and of the folders
// above where the walk began: never more than twice the depth of the tree.
#pragma once

#include <windows.h>

#include "corvina/media/entry_arena.h"
#include "corvina/media/item_list.h"

class KeptListings {
public:
    KeptListings();
    ~KeptListings();
    KeptListings(const KeptListings&) = delete;
    KeptListings& operator=(const KeptListings&) = delete;

    // Keeps the listing of folder: its entries (and the arena that holds them) move here and
    // entries is left empty; sorted tells whether they are in the scan's order. FALSE, changing
    // nothing, when memory cannot be had.
    BOOL Keep(const WCHAR* folder, ItemList& entries, EntryArena& arena, BOOL sorted);
    // TRUE when a listing of folder is kept.
    BOOL Holds(const WCHAR* folder) const;
    // Moves the kept listing of folder into entries and arena (both empty) and forgets it; FALSE
    // when none is kept.
    BOOL Take(const WCHAR* folder, ItemList& entries, EntryArena& arena, BOOL* sorted);
    // Releases every kept listing and its entries.
    void Clear();

private:
    struct Listing;
    Listing* Find(const WCHAR* folder) const;

    Listing* first; // a list of listings, each naming the next
};
