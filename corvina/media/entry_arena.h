// The entries of one listing and their paths, laid out one after another in list order in blocks
// of 64 KiB and released together, with a table of them by their place in the list. The scan
// makes its entries one by one and sorts them afterwards, so in list order they lay all over the
// heap, each reached through a node of the list: a hand-off, which goes through every entry of a
// folder of 20,000 songs, met two cache misses at nearly every one.
#pragma once

#include <windows.h>

#include "corvina/media/item_list.h"
#include "corvina/media/media_entry.h"

class EntryArena {
public:
    EntryArena();
    ~EntryArena();
    EntryArena(const EntryArena&) = delete;
    EntryArena& operator=(const EntryArena&) = delete;

    // Puts a copy of every entry of the list into the arena, in list order, and the copies into
    // the list in place of the entries, which are released. FALSE, changing nothing, when memory
    // cannot be had. The arena must be empty.
    BOOL Pack(ItemList& entries);
    // Puts entries made one by one back into the list in place of the arena's, which is then
    // released: before the list's order changes. FALSE, changing nothing, when memory cannot be
    // had.
    BOOL Unpack(ItemList& entries);
    // TRUE when the arena holds no entries; else it holds all of its listing's, in list order.
    BOOL IsEmpty() const { return first == NULL; }
    // The entry at a place of the list, or none outside 0 ... count - 1.
    MediaEntry* At(int index) const { return index >= 0 && index < count ? order[index] : NULL; }
    // Moves everything of other here, leaving other empty; this arena must be empty.
    void TakeFrom(EntryArena& other);
    // Releases every block, and with them the entries made here.
    void Release();

private:
    struct Block;
    // Room for bytes (a multiple of 8) at the end of the last block or in a new one; none when
    // memory cannot be had.
    BYTE* Reserve(size_t bytes);
    MediaEntry* Copy(const MediaEntry& entry);

    Block* first;
    Block* last;
    MediaEntry** order; // the entries by their place in the list
    int count;
};

// Releases every entry of a listing, whether made one by one or packed into its arena, and
// empties the list.
void ReleaseEntries(ItemList& entries, EntryArena& arena);
