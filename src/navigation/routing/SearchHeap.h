// The min-heap of one search direction: entries keyed by a cost estimate,
// each knowing its place so that a label can lower its key. Ties keep a
// fixed order: a pushed or lowered entry stays below a parent of equal key,
// and a pop sifts down to the smaller child, the right one on a tie, while
// that child is not greater.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace korvel {

struct HeapEntry {
    float key = 0;
    uint32_t nodeKey = 0;
    // 1-based slot in the heap; 0 once popped.
    uint32_t position = 0;
};

class SearchHeap {
public:
    static constexpr uint32_t kInitialSlots = 1025;

    SearchHeap();

    HeapEntry* push(float key, uint32_t nodeKey);
    // Lowers the entry's key and moves it up.
    void decrease(HeapEntry* entry, float key);
    // The entry with the smallest key, taken out of the heap; null when empty.
    HeapEntry* pop();
    // Throws every entry away.
    void clear();

    bool empty() const { return size_ == 0; }
    uint32_t size() const { return size_; }
    const HeapEntry* top() const { return size_ ? slots_[1] : nullptr; }
    // Bytes held by entries and slots.
    size_t memoryUsed() const;

private:
    void siftUp(uint32_t at);
    void siftDown(uint32_t at);
    void place(HeapEntry* entry, uint32_t at) {
        slots_[at] = entry;
        entry->position = at;
    }

    // Slot 0 unused; entries live in the pool until the heap is cleared.
    std::vector<HeapEntry*> slots_;
    std::deque<HeapEntry> pool_;
    uint32_t size_ = 0;
};

}  // namespace korvel
