/*
 * Checks the doubly linked LinkedList, its pointer variant PtrList and the block list that owns
 * chains of nodes. Lists are read in both directions, since a wrong back link would not show when
 * following next alone. Memory release is left to the address sanitizer, so part of the last test
 * proves something only in a build that has it.
 */
#include "core/containers/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

struct Point {
    int x = 0;
    int y = 0;
};
using PointList = LinkedList<Point>;

template <typename List>
std::vector<int> forward(const List& list) {
    std::vector<int> values;
    for (auto* node = list.head(); node; node = node->next) values.push_back(node->value.x);
    return values;
}

template <typename List>
std::vector<int> backward(const List& list) {
    std::vector<int> values;
    // Starts at the tail and uses prev alone, independent of the links forward follows.
    for (auto* node = list.tail(); node; node = node->prev) values.push_back(node->value.x);
    return values;
}

TEST(LinkedList, PushAtBothEndsAndAppendList) {
    PointList list;
    EXPECT_TRUE(list.pushBack({2, 20}));
    EXPECT_TRUE(list.pushFront({1, 10}));
    EXPECT_TRUE(list.pushBack({3, 30}));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(backward(list), (std::vector<int>{3, 2, 1}));

    PointList other;
    other.pushBack({4, 40});
    other.pushBack({5, 50});
    // The nodes move over and the source list is left empty but usable.
    list.appendList(other);
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(other.head(), nullptr);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(backward(list), (std::vector<int>{5, 4, 3, 2, 1}));

    PointList empty;
    // With no tail to attach to, the receiving list has to take over the head as well.
    empty.appendList(list);
    EXPECT_EQ(forward(empty), (std::vector<int>{1, 2, 3, 4, 5}));
    empty.pushFront(Point{7, 70});
    EXPECT_EQ(empty.head()->value.y, 70);
}

TEST(LinkedList, PointerListAndBlockList) {
    int a = 1, b = 2;
    PtrList<int> pointers;
    // The list stores addresses of local variables, so it must not delete what they point to.
    pointers.pushFront(&b);
    pointers.pushFront(&a);
    EXPECT_EQ(pointers.head()->value, &a);
    EXPECT_EQ(pointers.tail()->value, &b);
    EXPECT_EQ(pointers.tail()->prev, pointers.head());

    struct Node {
        Node* next = nullptr;
    };
    struct Block {
        Node* nodes = nullptr;
        Block* next = nullptr;
    };
    LinkedBlockList<Block, Node> blocks;
    for (int i = 0; i < 3; ++i) {
        Block* block = new Block;
        // Each new node goes in front of the block's chain. The blocks get 0, 1 and 2 nodes, so
        // clear meets an empty chain as well as longer ones.
        for (int j = 0; j < i; ++j) block->nodes = new Node{block->nodes};
        blocks.pushFront(block);
    }
    blocks.clear();  // the address sanitizer reports anything left behind
    EXPECT_EQ(blocks.first(), nullptr);
    // This block and its node are left for the destructor to free.
    blocks.pushFront(new Block{new Node, nullptr});
}

}  // namespace
}  // namespace korvel
