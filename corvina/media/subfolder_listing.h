// What the search of the "*" token found in one folder: its subfolders and whether the folder
// holds a fail list. The three models list the root one right after another (when the file list
// is made and when a disk comes); they share one listing, so that the root is searched for
// subfolders once instead of three times. A listing lives only as long as that one round.
#pragma once

#include <windows.h>

#include "corvina/media/item_list.h"

class SubfolderListing {
public:
    SubfolderListing();
    ~SubfolderListing();
    SubfolderListing(const SubfolderListing&) = delete;
    SubfolderListing& operator=(const SubfolderListing&) = delete;

    // TRUE when the listing holds what the search of that folder found.
    BOOL Holds(const WCHAR* path) const;
    // Forgets what it holds and becomes the listing of path (nothing found yet).
    void Reset(const WCHAR* path);

    WCHAR folder[MAX_PATH]; // empty: nothing listed yet
    ItemList subfolders;    // of MediaEntry, owned by the listing
    BOOL sawFailList;
};
