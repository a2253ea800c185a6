#pragma once
// Doubly linked lists that own their nodes, and PtrList of pointers. A node
// that cannot be allocated is not linked and the list stays as it was.

#include <new>
#include <utility>

namespace korvel {

template <typename Payload>
class LinkedList {
public:
    struct Node {
        Payload value;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    LinkedList() = default;
    ~LinkedList() { clear(); }
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    Node* head() const { return head_; }
    Node* tail() const { return tail_; }
    int count() const { return count_; }

    // Appends at the tail; false when no node could be allocated.
    bool pushBack(Payload value) {
        Node* node = new (std::nothrow) Node{std::move(value), nullptr, tail_};
        if (node == nullptr) return false;
        (tail_ ? tail_->next : head_) = node;
        tail_ = node;
        ++count_;
        return true;
    }
    bool append(Payload value) { return pushBack(std::move(value)); }

    // Puts a node at the head; false when no node could be allocated.
    bool pushFront(Payload value) {
        Node* node = new (std::nothrow) Node{std::move(value), head_, nullptr};
        if (node == nullptr) return false;
        (head_ ? head_->prev : tail_) = node;
        head_ = node;
        ++count_;
        return true;
    }

    // Moves every node of other to the end of this list; other ends empty.
    void appendList(LinkedList& other) {
        if (&other == this || other.head_ == nullptr) return;
        if (tail_) {
            tail_->next = other.head_;
            other.head_->prev = tail_;
        } else {
            head_ = other.head_;
        }
        tail_ = other.tail_;
        count_ += other.count_;
        other.head_ = other.tail_ = nullptr;
        other.count_ = 0;
    }

    // Frees every node from the head on.
    void clear() {
        while (head_) {
            Node* next = head_->next;
            delete head_;
            head_ = next;
        }
        tail_ = nullptr;
        count_ = 0;
    }

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

template <typename T>
using PtrList = LinkedList<T*>;

// A list of blocks, each holding a chain of nodes that it owns; Block has the
// members nodes (head of its chain) and next (the next block), Node has next.
template <typename Block, typename Node>
class LinkedBlockList {
public:
    LinkedBlockList() = default;
    ~LinkedBlockList() { clear(); }
    LinkedBlockList(const LinkedBlockList&) = delete;
    LinkedBlockList& operator=(const LinkedBlockList&) = delete;

    Block* first() const { return first_; }

    // Takes ownership of a block, its chain included, and puts it first.
    void pushFront(Block* block) {
        block->next = first_;
        first_ = block;
    }

    // Frees every block with every node of its chain.
    void clear() {
        while (first_) {
            Block* block = first_;
            first_ = block->next;
            while (Node* node = block->nodes) {
                block->nodes = node->next;
                delete node;
            }
            delete block;
        }
    }

private:
    Block* first_ = nullptr;
};

}  // namespace korvel
