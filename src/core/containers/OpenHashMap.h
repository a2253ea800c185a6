#pragma once
// Hash tables with open addressing and double hashing on the prime table:
// sets of ids, of id pairs and of 16-bit keys, and id-keyed maps. Occupancy
// is kept in a bit map beside the slots; single keys are never removed.

#include "core/containers/BitVector.h"
#include "core/containers/HashFunctions.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace korvel {

// The value of a table used as a set.
struct NoValue {};

// A key of two words, e.g. (segment id, map id).
struct IdPair {
    uint32_t first = 0;
    uint32_t second = 0;
    friend bool operator==(const IdPair&, const IdPair&) = default;
};

struct IdHash {
    uint32_t operator()(uint32_t key) const { return hashId(key); }
};

struct IdPairHash {
    uint32_t operator()(const IdPair& key) const { return hashIdPair(key.first, key.second); }
};

// Answers of the inserts of every hash table.
enum class InsertResult : int { Inserted = 0, NoRoom = 1, Present = 2, InsertedAndGrew = 3 };

template <typename Key, typename Value, typename Hash>
class OpenHashMap {
public:
    struct Slot {
        Key key{};
        [[no_unique_address]] Value value{};
    };

    static constexpr float kLoadFactor = 0.8f;

    // The size is the first prime of the table not below the request (the
    // last prime when none is). A table whose slots cannot be allocated
    // answers NoRoom to every insert.
    explicit OpenHashMap(uint64_t requestedSize) {
        primeIndex_ = primeIndexNotBelow(requestedSize);
        initialSize_ = kPrimeTable[size_t(primeIndex_)];
        canGrow_ = allocate(primeIndex_);
    }

    uint32_t count() const { return count_; }
    uint32_t size() const { return size_; }
    uint32_t initialSize() const { return initialSize_; }
    uint32_t loadLimit() const { return loadLimit_; }
    bool canGrow() const { return canGrow_; }
    bool isOccupied(uint32_t index) const { return occupied_.test(index) != 0; }
    const Slot& slot(uint32_t index) const { return slots_[index]; }

    InsertResult insert(const Key& key, const Value& value = Value()) {
        if (count_ >= size_) {
            return InsertResult::NoRoom;
        }
        bool usable = false;
        uint32_t index = findSlot(key, usable);
        if (!usable) {
            return InsertResult::NoRoom;
        }
        if (occupied_.test(index)) {
            return InsertResult::Present;
        }
        slots_[index].key = key;
        slots_[index].value = value;
        occupied_.set(index);
        ++count_;
        if (count_ > loadLimit_ && canGrow_) {
            grow();
            return InsertResult::InsertedAndGrew;
        }
        return InsertResult::Inserted;
    }

    bool contains(const Key& key) const {
        bool usable = false;
        uint32_t index = findSlot(key, usable);
        return usable && occupied_.test(index);
    }

    // The stored value of the key, or null.
    Value* find(const Key& key) {
        bool usable = false;
        uint32_t index = findSlot(key, usable);
        return usable && occupied_.test(index) ? &slots_[index].value : nullptr;
    }

    // The key's slot or the free slot it would take; usable is false when
    // the whole table was probed without finding either.
    uint32_t findSlot(const Key& key, bool& usable) const {
        usable = false;
        if (size_ == 0) {
            return 0;
        }
        uint32_t h = hash_(key);
        uint32_t index = h % size_;
        uint32_t step = ((h / size_) & stepMask_) + 1;
        if (!occupied_.test(index)) {
            usable = true;
            return index;
        }
        for (uint32_t probes = 1;; ++probes) {
            if (slots_[index].key == key) {
                usable = true;
                return index;
            }
            if (probes >= size_) {
                return index;
            }
            index += step;
            if (index >= size_) index -= size_;
            if (!occupied_.test(index)) {
                usable = true;
                return index;
            }
        }
    }

    // Empties the table, keeping its current size.
    void clear() {
        occupied_.clearAll();
        try {
            std::vector<Slot>(size_).swap(slots_);
        } catch (const std::bad_alloc&) {
            for (Slot& slot : slots_) slot = Slot();
        }
        count_ = 0;
    }

private:
    bool allocate(int primeIndex) {
        uint32_t size = kPrimeTable[size_t(primeIndex)];
        try {
            std::vector<Slot> slots(size);
            if (!occupied_.resize(size)) return false;
            occupied_.clearAll();
            slots_.swap(slots);
        } catch (const std::bad_alloc&) {
            return false;
        }
        setSize(primeIndex);
        return true;
    }

    void setSize(int primeIndex) {
        primeIndex_ = primeIndex;
        size_ = kPrimeTable[size_t(primeIndex)];
        stepMask_ = (uint32_t(1) << (primeIndex + 4)) - 1;
        loadLimit_ = uint32_t(float(size_) * kLoadFactor);
    }

    // Moves to the next prime and re-inserts the occupied slots in index
    // order; at the last prime or when memory runs out the table stays as it
    // is and never grows again.
    void grow() {
        if (primeIndex_ >= kLastPrimeIndex) {
            canGrow_ = false;
            return;
        }
        std::vector<Slot> oldSlots;
        BitVector oldOccupied;
        try {
            oldSlots.swap(slots_);
            oldOccupied = occupied_;
        } catch (const std::bad_alloc&) {
            slots_.swap(oldSlots);
            canGrow_ = false;
            return;
        }
        if (!allocate(primeIndex_ + 1)) {
            slots_.swap(oldSlots);
            canGrow_ = false;
            return;
        }
        count_ = 0;
        for (uint32_t i = 0; i < oldSlots.size(); ++i) {
            if (oldOccupied.test(i)) {
                insert(oldSlots[i].key, oldSlots[i].value);
            }
        }
    }

    [[no_unique_address]] Hash hash_;
    std::vector<Slot> slots_;
    BitVector occupied_;
    uint32_t count_ = 0;
    uint32_t size_ = 0;
    uint32_t initialSize_ = 0;
    uint32_t loadLimit_ = 0;
    int primeIndex_ = 0;
    uint32_t stepMask_ = 0;
    bool canGrow_ = false;
};

using IdSet = OpenHashMap<uint32_t, NoValue, IdHash>;
using IdPairSet = OpenHashMap<IdPair, NoValue, IdPairHash>;
using U16KeySet = OpenHashMap<uint16_t, NoValue, IdHash>;
template <typename Value = uintptr_t>
using IdHashMap = OpenHashMap<uint32_t, Value, IdHash>;
template <typename Value = uintptr_t>
using PairKeyHashMap = OpenHashMap<IdPair, Value, IdPairHash>;

}  // namespace korvel
