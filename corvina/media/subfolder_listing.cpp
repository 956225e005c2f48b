/*
 * Holds one folder's subfolder entries with the exact path they were read from, matched
 * case-sensitively by Holds.
 */
#include "corvina/media/subfolder_listing.h"

#include "corvina/media/media_entry.h"

SubfolderListing::SubfolderListing() : sawFailList(FALSE) {
    folder[0] = 0;
}

SubfolderListing::~SubfolderListing() {
    Reset(TEXT(""));
}

BOOL SubfolderListing::Holds(const WCHAR* path) const {
    return folder[0] != 0 && path != NULL && wcscmp(folder, path) == 0;
}

void SubfolderListing::Reset(const WCHAR* path) {
    for (ItemNode* node = subfolders.head; node != NULL; node = node->next) {
        delete static_cast<MediaEntry*>(node->item);
    }
    subfolders.Clear();
    sawFailList = FALSE;
    folder[0] = 0;
    // A path too long for the buffer leaves folder empty, so Holds then always answers FALSE.
    if (path != NULL && wcslen(path) < MAX_PATH) {
        wcscpy(folder, path);
    }
}
