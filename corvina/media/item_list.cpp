/*
 * A doubly linked list of item pointers, with a table of its nodes built lazily and kept in a
 * mutable field. Append and Clear discard the table. Sort only moves items between nodes, so the
 * table stays valid. TakeFrom passes the other list's table on when this list is empty, and drops
 * both tables otherwise. When memory for the table is lacking, NodeAt falls back to walking the
 * list.
 */
#include "corvina/media/item_list.h"

#include <new>

ItemList::ItemList() : head(nullptr), tail(nullptr), count(0), table(nullptr) {}

ItemList::~ItemList() {
    Clear();
}

// This is const so that the const NodeAt can replace a table it finds out of date.
void ItemList::DropTable() const {
    delete[] table;
    table = nullptr;
}

BOOL ItemList::Append(void* item) {
    ItemNode* node = new (std::nothrow) ItemNode;
    if (node == nullptr) {
        return FALSE;
    }
    // Dropped only once the node exists, so a failed append leaves the table still valid.
    DropTable();
    node->next = nullptr;
    node->previous = tail;
    node->item = item;
    if (tail != nullptr) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    ++count;
    return TRUE;
}

void ItemList::Clear() {
    DropTable();
    ItemNode* node = head;
    while (node != nullptr) {
        ItemNode* next = node->next;
        delete node;
        node = next;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}

BOOL ItemList::Sort(ItemCompare compare) {
    if (count < 2) {
        return TRUE;
    }
    const int total = count;
    void** items = new (std::nothrow) void*[size_t(total)];
    if (items == nullptr) {
        return FALSE;
    }
    int at = 0;
    for (ItemNode* node = head; node != nullptr && at < total; node = node->next) {
        items[at++] = node->item;
    }
    qsort(items, size_t(at), sizeof(void*), compare);
    // The nodes are reused in place, so the re-append of the sorted items cannot fail half-way.
    at = 0;
    for (ItemNode* node = head; node != nullptr && at < total; node = node->next) {
        node->item = items[at++];
    }
    delete[] items;
    return TRUE;
}

// The sort moves items between nodes, never the nodes: the table stays right.
ItemNode* ItemList::NodeAt(int index) const {
    if (index < 0 || index >= count) {
        return nullptr;
    }
    if (table == nullptr) {
        // If this allocation fails, table stays null, the loop skips, and WalkTo answers. The next
        // call tries again.
        table = new (std::nothrow) ItemNode*[size_t(count)];
        int at = 0;
        for (ItemNode* node = head; table != nullptr && node != nullptr && at < count;
             node = node->next) {
            table[at++] = node;
        }
    }
    return table != nullptr ? table[index] : WalkTo(index);
}

void ItemList::TakeFrom(ItemList& other) {
    if (&other == this || other.head == nullptr) {
        return;
    }
    // Into an empty list the nodes come in the same order: their table still holds.
    if (head == nullptr) {
        DropTable();
        table = other.table;
        other.table = nullptr;
    } else {
        // The other list's nodes get new places behind this list's nodes, so neither table is
        // valid any longer.
        DropTable();
        other.DropTable();
    }
    other.head->previous = tail;
    if (tail != nullptr) {
        tail->next = other.head;
    } else {
        head = other.head;
    }
    tail = other.tail;
    count += other.count;
    other.head = nullptr;
    other.tail = nullptr;
    other.count = 0;
}

ItemNode* ItemList::WalkTo(int index) const {
    // Walk from the nearer end.
    if (index <= count / 2) {
        ItemNode* node = head;
        for (int i = 0; i < index && node != nullptr; ++i) {
            node = node->next;
        }
        return node;
    }
    ItemNode* node = tail;
    for (int i = count - 1; i > index && node != nullptr; --i) {
        node = node->previous;
    }
    return node;
}
