/*
 * Keeps whole folder listings in a singly linked list, newest first. Keep moves a folder's entries
 * and arena into a new Listing, and Take moves them back out and unlinks it. Folders are matched
 * by PathEquals, and duplicates are refused, so each folder has at most one listing. Clear frees
 * what remains through ReleaseEntries, whichever way each listing's entries were made.
 */
#include "corvina/media/kept_listings.h"

#include <new>

#include "corvina/media/media_paths.h"

struct KeptListings::Listing {
    WCHAR folder[MAX_PATH];
    ItemList entries; // of MediaEntry, owned
    EntryArena arena;
    BOOL sorted;
    Listing* next;
};

KeptListings::KeptListings() : first(NULL) {}

KeptListings::~KeptListings() {
    Clear();
}

void KeptListings::Clear() {
    // As many listings as twice the tree's depth: the list ends.
    while (first != NULL) {
        Listing* listing = first;
        first = listing->next;
        ReleaseEntries(listing->entries, listing->arena);
        delete listing;
    }
}

KeptListings::Listing* KeptListings::Find(const WCHAR* folder) const {
    for (Listing* listing = first; listing != NULL; listing = listing->next) {
        if (PathEquals(listing->folder, folder)) {
            return listing;
        }
    }
    return NULL;
}

BOOL KeptListings::Keep(const WCHAR* folder, ItemList& entries, EntryArena& arena, BOOL sorted) {
    // A name of MAX_PATH units or more would overflow folder. Refusing a duplicate keeps Take's
    // first match the only one.
    if (folder == NULL || wcslen(folder) >= MAX_PATH || Find(folder) != NULL) {
        return FALSE;
    }
    Listing* listing = new (std::nothrow) Listing;
    if (listing == NULL) {
        return FALSE;
    }
    wcscpy(listing->folder, folder);
    // Both targets are fresh and empty, so each move takes everything and leaves the caller's list
    // and arena empty.
    listing->entries.TakeFrom(entries);
    listing->arena.TakeFrom(arena);
    listing->sorted = sorted;
    listing->next = first;
    first = listing;
    return TRUE;
}

BOOL KeptListings::Holds(const WCHAR* folder) const {
    return folder != NULL && Find(folder) != NULL;
}

BOOL KeptListings::Take(const WCHAR* folder, ItemList& entries, EntryArena& arena, BOOL* sorted) {
    if (folder == NULL) {
        return FALSE;
    }
    // A link to the pointer itself lets the first listing and later ones be unlinked the same way.
    Listing** link = &first;
    while (*link != NULL && !PathEquals((*link)->folder, folder)) {
        link = &(*link)->next;
    }
    Listing* listing = *link;
    if (listing == NULL) {
        return FALSE;
    }
    *link = listing->next;
    entries.TakeFrom(listing->entries);
    // The arena must be empty, since TakeFrom moves nothing into an arena that already holds
    // entries.
    arena.TakeFrom(listing->arena);
    *sorted = listing->sorted;
    // Its list and arena are empty now, so deleting it frees none of the moved entries.
    delete listing;
    return TRUE;
}
