/*
 * Tests ItemList, a doubly linked list of untyped item pointers with head, tail and count, through
 * Append, Sort, NodeAt, Clear and TakeFrom. The items are ints in each test's own arrays, and the
 * list only holds pointers to them. Forward walks the links both ways and checks them against each
 * other and against count, so every listing checked also checks the back links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "corvina/media/item_list.h"

namespace {

// Sort hands the comparator pointers to the stored item pointers, not the items, so each side is
// dereferenced twice; (x > y) - (x < y) gives -1, 0 or 1 without the overflow x - y could hit.
int CompareInts(const void* a, const void* b) {
    const int x = *static_cast<const int*>(*static_cast<void* const*>(a));
    const int y = *static_cast<const int*>(*static_cast<void* const*>(b));
    return (x > y) - (x < y);
}

// The items forward and, checking the back links, backward.
std::vector<int> Forward(const ItemList& list) {
    std::vector<int> out;
    for (ItemNode* node = list.head; node != nullptr; node = node->next) {
        out.push_back(*static_cast<int*>(node->item));
    }
    std::vector<int> backward;
    // Each value is put in front, so a correct previous chain yields the same head-to-tail order
    // as the walk above.
    for (ItemNode* node = list.tail; node != nullptr; node = node->previous) {
        backward.insert(backward.begin(), *static_cast<int*>(node->item));
    }
    EXPECT_EQ(out, backward);
    EXPECT_EQ(int(out.size()), list.count);
    return out;
}

TEST(ItemList, AppendSortClearAndNodeAt) {
    int values[] = {5, 3, 9, 1, 3};
    ItemList list;
    EXPECT_TRUE(list.Sort(CompareInts)); // empty: nothing to do
    for (int& v : values) {
        ASSERT_TRUE(list.Append(&v));
    }
    EXPECT_EQ(Forward(list), (std::vector<int>{5, 3, 9, 1, 3}));
    EXPECT_TRUE(list.Sort(CompareInts));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 3, 5, 9}));
    // An index below zero or equal to count answers nullptr rather than a node.
    EXPECT_EQ(list.NodeAt(-1), nullptr);
    EXPECT_EQ(list.NodeAt(5), nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(*static_cast<int*>(list.NodeAt(i)->item),
                  (std::vector<int>{1, 3, 3, 5, 9})[size_t(i)]);
    }
    list.Clear();
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    // Clear only unlinks nodes; the ints they pointed to keep their values.
    EXPECT_EQ(values[2], 9); // items are not the list's
    ASSERT_TRUE(list.Append(&values[0]));
    EXPECT_EQ(Forward(list), (std::vector<int>{5}));
}

// NodeAt answers from a table of the nodes: after each change it names the node that walking the
// list names.
TEST(ItemList, NodeAtFollowsEveryChange) {
    int values[] = {7, 2, 9, 4, 1, 8};
    ItemList list;
    ItemList other;
    // True only if NodeAt(i) is the i-th node walked for every i, the walk's length equals count,
    // and both indexes just outside the range answer nullptr.
    const auto agrees = [](const ItemList& l) {
        int index = 0;
        for (ItemNode* node = l.head; node != nullptr; node = node->next, ++index) {
            if (l.NodeAt(index) != node) {
                return false;
            }
        }
        return index == l.count && l.NodeAt(index) == nullptr && l.NodeAt(-1) == nullptr;
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(list.Append(&values[i]));
        EXPECT_TRUE(agrees(list)) << "after append " << i;
    }
    ASSERT_TRUE(list.Sort(CompareInts));
    EXPECT_TRUE(agrees(list)) << "after the sort";
    EXPECT_EQ(Forward(list), (std::vector<int>{2, 4, 7, 9}));
    ASSERT_TRUE(other.Append(&values[4]));
    ASSERT_TRUE(other.Append(&values[5]));
    EXPECT_TRUE(agrees(other));
    // TakeFrom moves every node of other onto the end of list, leaving other empty with a table
    // that must still agree.
    list.TakeFrom(other);
    EXPECT_TRUE(agrees(list)) << "after taking another list's nodes";
    EXPECT_TRUE(agrees(other));
    EXPECT_EQ(Forward(list), (std::vector<int>{2, 4, 7, 9, 1, 8}));
    EXPECT_EQ(Forward(other), (std::vector<int>{}));
    other.TakeFrom(list);
    EXPECT_EQ(Forward(other), (std::vector<int>{2, 4, 7, 9, 1, 8}));
    EXPECT_TRUE(agrees(other)) << "taken into an empty list";
    other.Clear();
    EXPECT_TRUE(agrees(other)) << "after clearing";
}

} // namespace
