// An ordered, doubly linked list of item pointers. The list owns its nodes, never its items: the
// owner of the list releases the items before it clears the list.
#pragma once

#include <windows.h>

struct ItemNode {
    ItemNode* next;
    ItemNode* previous;
    void* item;
};

// The comparison of qsort: a and b point at two item pointers.
typedef int (*ItemCompare)(const void* a, const void* b);

class ItemList {
public:
    ItemList();
    ~ItemList();
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    // Puts the item at the tail. FALSE, leaving the list unchanged, when no node can be had.
    BOOL Append(void* item);
    // Frees the nodes (not the items) and empties the list.
    void Clear();
    // Sorts the items with the C library's qsort. A list of fewer than two items is left as it is;
    // FALSE, leaving the order unchanged, when the sort array cannot be had.
    BOOL Sort(ItemCompare compare);
    // The node at an index, or none outside 0 ... count - 1. Answered from a table of the nodes,
    // made at the first call after the list changed, so that the rows of a page and the halving
    // of a search in a folder of 20,000 entries do not each walk half the list.
    ItemNode* NodeAt(int index) const;
    // Moves every node of other to the end of this list, leaving other empty.
    void TakeFrom(ItemList& other);

    ItemNode* head;
    ItemNode* tail;
    int count;

private:
    // Without memory for the table, NodeAt walks from the nearer end.
    ItemNode* WalkTo(int index) const;
    void DropTable() const;

    mutable ItemNode** table; // the nodes in order, or none when out of date
};
