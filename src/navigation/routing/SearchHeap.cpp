/*
 * Orders search labels in a binary heap where slot n has its children in slots 2n and 2n + 1. The
 * entries themselves sit in a deque, which does not move them as it grows, so the pointer a push
 * returns can be used to lower the key later and stays readable after a pop, until the heap is
 * cleared.
 */
#include "navigation/routing/SearchHeap.h"

namespace korvel {

SearchHeap::SearchHeap() {
    slots_.reserve(kInitialSlots);
    slots_.push_back(nullptr);
}

HeapEntry* SearchHeap::push(float key, uint32_t nodeKey) {
    pool_.push_back(HeapEntry{key, nodeKey, 0});
    HeapEntry* entry = &pool_.back();
    ++size_;
    // A pop leaves its slot behind, so the array grows only when no spare slot is left.
    if (slots_.size() <= size_) slots_.push_back(nullptr);
    place(entry, size_);
    siftUp(size_);
    return entry;
}

void SearchHeap::decrease(HeapEntry* entry, float key) {
    if (entry->position == 0 || key >= entry->key) return;
    entry->key = key;
    siftUp(entry->position);
}

HeapEntry* SearchHeap::pop() {
    if (size_ == 0) return nullptr;
    HeapEntry* top = slots_[1];
    HeapEntry* last = slots_[size_];
    --size_;
    if (size_ > 0) {
        place(last, 1);
        siftDown(1);
    }
    // Position 0 makes a later decrease of this entry do nothing.
    top->position = 0;
    return top;
}

void SearchHeap::clear() {
    slots_.assign(1, nullptr);
    pool_.clear();
    size_ = 0;
}

size_t SearchHeap::memoryUsed() const {
    return slots_.capacity() * sizeof(HeapEntry*) + pool_.size() * sizeof(HeapEntry);
}

void SearchHeap::siftUp(uint32_t at) {
    HeapEntry* entry = slots_[at];
    while (at > 1 && slots_[at / 2]->key > entry->key) {
        place(slots_[at / 2], at);
        at /= 2;
    }
    place(entry, at);
}

void SearchHeap::siftDown(uint32_t at) {
    HeapEntry* entry = slots_[at];
    while (2 * at <= size_) {
        uint32_t child = 2 * at;
        if (child + 1 <= size_ && slots_[child + 1]->key <= slots_[child]->key) ++child;
        if (slots_[child]->key > entry->key) break;
        place(slots_[child], at);
        at = child;
    }
    place(entry, at);
}

}  // namespace korvel
