// The label table of one search direction: node keys to labels in an
// open-addressing table whose size comes from the prime table. It keeps its
// memory from one computation to the next; emptying it is one counter step,
// so that a search touches only the slots it uses. The slots come zeroed
// from calloc, which hands large blocks over as untouched pages: a fresh
// table costs page faults only where the search lands, not a fill of the
// whole table.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/containers/HashFunctions.h"
#include "core/containers/OpenHashMap.h"

namespace korvel {

template <typename Value>
class LabelTable {
public:
    static constexpr float kLoadFactor = 0.8f;

    // Empties the table for a computation whose table was asked to hold
    // `requested` entries; false when its slots cannot be allocated.
    bool reset(uint64_t requested) {
        ++stamp_;
        count_ = 0;
        return resize(primeIndexNotBelow(requested));
    }

    Value* find(uint32_t key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
    const Value* find(uint32_t key) const {
        if (size_ == 0) return nullptr;
        for (uint32_t i = hashId(key) % size_;; i = i + 1 == size_ ? 0 : i + 1) {
            const Slot& s = slots_[i];
            if (s.stamp != stamp_) return nullptr;
            if (s.key == key) return &s.value;
        }
    }

    // A present key is left as it is. InsertedAndGrew when the table grew
    // (pointers to values are then stale); NoRoom when it is full and
    // cannot grow.
    InsertResult insert(uint32_t key, const Value& value) {
        if (count_ + 1 >= size_) return InsertResult::NoRoom;
        uint32_t i = hashId(key) % size_;
        for (; slots_[i].stamp == stamp_; i = i + 1 == size_ ? 0 : i + 1)
            if (slots_[i].key == key) return InsertResult::Present;
        slots_[i] = Slot{key, stamp_, value};
        if (++count_ <= loadLimit_ || primeIndex_ >= kLastPrimeIndex) return InsertResult::Inserted;
        return grow() ? InsertResult::InsertedAndGrew : InsertResult::Inserted;
    }

    uint32_t count() const { return count_; }
    uint32_t size() const { return size_; }
    size_t memoryUsed() const { return size_t{capacity_} * sizeof(Slot); }

private:
    // A zeroed slot has stamp 0, which no computation uses, so it reads as
    // empty; the values are only ever copied in, never constructed.
    struct Slot {
        uint32_t key = 0;
        uint32_t stamp = 0;
        Value value{};
    };
    static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
    struct FreeSlots {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    using Slots = std::unique_ptr<Slot[], FreeSlots>;

    static Slots allocate(uint32_t size) { return Slots(static_cast<Slot*>(std::calloc(size, sizeof(Slot)))); }

    void use(int primeIndex) {
        primeIndex_ = primeIndex;
        size_ = kPrimeTable[static_cast<size_t>(primeIndex)];
        loadLimit_ = static_cast<uint32_t>(static_cast<float>(size_) * kLoadFactor);
    }

    bool resize(int primeIndex) {
        const uint32_t size = kPrimeTable[static_cast<size_t>(primeIndex)];
        if (capacity_ < size) {
            Slots slots = allocate(size);
            if (!slots) return false;
            slots_ = std::move(slots);
            capacity_ = size;
        }
        use(primeIndex);
        return true;
    }

    // Moves the entries into a table of the next prime; on failure the
    // table stays as it is and fills up.
    bool grow() {
        const uint32_t size = kPrimeTable[static_cast<size_t>(primeIndex_ + 1)];
        Slots slots = allocate(size);
        if (!slots) {
            loadLimit_ = size_;
            return false;
        }
        Slots old = std::exchange(slots_, std::move(slots));
        const uint32_t oldSize = size_;
        const uint32_t oldStamp = stamp_;
        capacity_ = size;
        use(primeIndex_ + 1);
        // The new slots are zeroed: any stamp but 0 marks them all empty.
        stamp_ = 1;
        count_ = 0;
        for (uint32_t i = 0; i < oldSize; ++i)
            if (old[i].stamp == oldStamp) insert(old[i].key, old[i].value);
        return true;
    }

    Slots slots_;
    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint32_t count_ = 0;
    uint32_t loadLimit_ = 0;
    uint32_t stamp_ = 0;
    int primeIndex_ = 0;
};

}  // namespace korvel
