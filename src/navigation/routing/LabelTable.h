// The label table of one search direction: node keys to labels in an
// open-addressing table whose size comes from the prime table. It keeps its
// memory from one computation to the next; emptying it is one counter step,
// so that a search touches only the slots it uses.
#pragma once

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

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
    size_t memoryUsed() const { return slots_.capacity() * sizeof(Slot); }

private:
    struct Slot {
        uint32_t key = 0;
        uint32_t stamp = 0;
        Value value{};
    };

    bool resize(int primeIndex) {
        const uint32_t size = kPrimeTable[static_cast<size_t>(primeIndex)];
        try {
            if (slots_.size() < size) slots_.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        primeIndex_ = primeIndex;
        size_ = size;
        loadLimit_ = static_cast<uint32_t>(static_cast<float>(size) * kLoadFactor);
        return true;
    }

    // Moves the entries into a table of the next prime; on failure the
    // table stays as it is and fills up.
    bool grow() {
        std::vector<Slot> old;
        try {
            old.assign(slots_.begin(), slots_.begin() + size_);
        } catch (const std::bad_alloc&) {
            loadLimit_ = size_;
            return false;
        }
        const uint32_t oldStamp = stamp_++;
        if (!resize(primeIndex_ + 1)) {
            loadLimit_ = size_;
            --stamp_;
            return false;
        }
        count_ = 0;
        for (const Slot& s : old)
            if (s.stamp == oldStamp) insert(s.key, s.value);
        return true;
    }

    std::vector<Slot> slots_;
    uint32_t size_ = 0;
    uint32_t count_ = 0;
    uint32_t loadLimit_ = 0;
    uint32_t stamp_ = 0;
    int primeIndex_ = 0;
};

}  // namespace korvel
