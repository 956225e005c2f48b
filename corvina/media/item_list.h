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
    // The node at an index, or none outside 0 ... count - 1.
    ItemNode* NodeAt(int index) const;

    ItemNode* head;
    ItemNode* tail;
    int count;
};
