#include "corvina/media/item_list.h"

#include <new>

ItemList::ItemList() : head(nullptr), tail(nullptr), count(0) {}

ItemList::~ItemList() {
    Clear();
}

BOOL ItemList::Append(void* item) {
    ItemNode* node = new (std::nothrow) ItemNode;
    if (node == nullptr) {
        return FALSE;
    }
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

ItemNode* ItemList::NodeAt(int index) const {
    if (index < 0 || index >= count) {
        return nullptr;
    }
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
