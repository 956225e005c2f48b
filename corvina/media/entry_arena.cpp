/*
 * Packs the entries of one listing, with their paths, into 64 KiB blocks. Pack copies each
 * MediaEntry into the blocks, with its path right behind it. It then puts the copies into the
 * list's nodes and deletes the heap originals, keeping a table of the copies for At. Unpack
 * rebuilds heap entries and puts them back into the nodes before the arena is released. An arena's
 * entries are never destroyed one by one, so ReleaseEntries must decide which way a listing's
 * entries are freed.
 */
#include "corvina/media/entry_arena.h"

#include <new>

// Block payload: 65,472 bytes, so the block's payload plus its two header fields come to about 64
// KiB. Reserve refuses any larger request.
static const size_t ENTRY_ARENA_BLOCK_BYTES = 64 * 1024 - 64;

static size_t Aligned(size_t bytes) {
    // Rounds up to a multiple of 8: 13 gives 16 and 16 stays 16. Every reservation is a multiple
    // of 8, so each place in an 8-aligned block stays 8-aligned.
    return (bytes + 7) & ~size_t(7);
}

struct EntryArena::Block {
    Block* next;
    size_t used;
    alignas(8) BYTE bytes[ENTRY_ARENA_BLOCK_BYTES];
};

EntryArena::EntryArena() : first(NULL), last(NULL), order(NULL), count(0) {}

EntryArena::~EntryArena() {
    Release();
}

void EntryArena::Release() {
    delete[] order;
    order = NULL;
    count = 0;
    // One block for every 64 KiB of entries: the list ends.
    while (first != NULL) {
        Block* block = first;
        first = block->next;
        delete block;
    }
    last = NULL;
}

void EntryArena::TakeFrom(EntryArena& other) {
    // Only an empty arena may take over, since its own blocks would otherwise be lost.
    if (&other == this || !IsEmpty()) {
        return;
    }
    first = other.first;
    last = other.last;
    order = other.order;
    count = other.count;
    other.first = NULL;
    other.last = NULL;
    other.order = NULL;
    other.count = 0;
}

BYTE* EntryArena::Reserve(size_t bytes) {
    if (bytes > ENTRY_ARENA_BLOCK_BYTES) {
        return NULL;
    }
    // A request that does not fit opens a new block, and the old block's leftover bytes go unused.
    if (last == NULL || ENTRY_ARENA_BLOCK_BYTES - last->used < bytes) {
        Block* block = new (std::nothrow) Block;
        if (block == NULL) {
            return NULL;
        }
        block->next = NULL;
        block->used = 0;
        if (last != NULL) {
            last->next = block;
        } else {
            first = block;
        }
        last = block;
    }
    BYTE* place = last->bytes + last->used;
    last->used += bytes;
    return place;
}

// The entry, then its path: read one after the other, as a hand-off reads them.
MediaEntry* EntryArena::Copy(const MediaEntry& entry) {
    const size_t head = Aligned(sizeof(MediaEntry));
    const size_t units = wcslen(entry.path) + 1;
    BYTE* place = Reserve(head + Aligned(units * sizeof(WCHAR)));
    if (place == NULL) {
        return NULL;
    }
    WCHAR* path = reinterpret_cast<WCHAR*>(place + head);
    memcpy(path, entry.path, units * sizeof(WCHAR));
    // The entry is built with the private constructor, and its path points into the block. Its
    // destructor must never run, or it would delete[] arena memory.
    return new (place) MediaEntry(entry.isFile, entry.failed, path);
}

BOOL EntryArena::Pack(ItemList& entries) {
    if (!IsEmpty() || entries.count == 0) {
        return FALSE;
    }
    MediaEntry** copies = new (std::nothrow) MediaEntry*[size_t(entries.count)];
    if (copies == NULL) {
        return FALSE;
    }
    int at = 0;
    // The originals are untouched here, so a failed copy releases only the arena and leaves the
    // list as it was.
    for (ItemNode* node = entries.head; node != NULL && at < entries.count; node = node->next) {
        copies[at] = Copy(*static_cast<const MediaEntry*>(node->item));
        if (copies[at++] == NULL) {
            delete[] copies;
            Release();
            return FALSE;
        }
    }
    // Only when every copy exists are the originals deleted and replaced, in the same order.
    at = 0;
    for (ItemNode* node = entries.head; node != NULL && at < entries.count; node = node->next) {
        delete static_cast<MediaEntry*>(node->item);
        node->item = copies[at++];
    }
    order = copies;
    count = at;
    return TRUE;
}

BOOL EntryArena::Unpack(ItemList& entries) {
    if (IsEmpty()) {
        return TRUE;
    }
    MediaEntry** made = new (std::nothrow) MediaEntry*[size_t(count)];
    if (made == NULL) {
        return FALSE;
    }
    // Every heap entry is made before any node changes, so a failure leaves the nodes on the
    // arena's entries.
    for (int i = 0; i < count; ++i) {
        made[i] = MediaEntry::Create(order[i]->isFile, order[i]->failed, order[i]->path);
        if (made[i] == NULL) {
            for (int j = 0; j < i; ++j) {
                delete made[j];
            }
            delete[] made;
            return FALSE;
        }
    }
    int at = 0;
    for (ItemNode* node = entries.head; node != NULL && at < count; node = node->next) {
        node->item = made[at++];
    }
    delete[] made;
    // The nodes no longer point into the blocks, so releasing them frees no entry still in use.
    Release();
    return TRUE;
}

// A packed entry is never deleted: its path lies in the arena, and its block goes as a whole.
void ReleaseEntries(ItemList& entries, EntryArena& arena) {
    // An empty arena means the entries were made one by one on the heap.
    if (arena.IsEmpty()) {
        for (ItemNode* node = entries.head; node != NULL; node = node->next) {
            delete static_cast<MediaEntry*>(node->item);
        }
    }
    entries.Clear();
    arena.Release();
}
