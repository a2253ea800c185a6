#pragma once
// A hash table with quadratic probing on SimpleString keys whose sizes come
// from nextPrime; it grows to nextPrime(2 x size) once more than half full.

#include "core/containers/HashFunctions.h"
#include "core/containers/OpenHashMap.h"
#include "core/text/SimpleString.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace korvel {

template <typename Value = uintptr_t>
class PrimeHashMap {
public:
    struct Slot {
        SimpleString key;
        Value value{};
        bool empty = true;
    };

    explicit PrimeHashMap(uint32_t initialSize) {
        try {
            slots_.resize(nextPrime(initialSize));
        } catch (const std::bad_alloc&) {}
    }

    uint32_t count() const { return count_; }
    uint32_t size() const { return uint32_t(slots_.size()); }
    const Slot& slot(uint32_t index) const { return slots_[index]; }
    Slot& slot(uint32_t index) { return slots_[index]; }

    // The key's slot, or the first empty slot on its probe path; -1 when the
    // probe meets neither (only a table without room).
    int64_t lookup(std::string_view key) const {
        uint32_t size = this->size();
        if (size == 0) return -1;
        uint64_t index = hashTextFull(key) % size;
        for (uint64_t offset = 1; offset <= size; index = (index + 2 * offset - 1) % size, ++offset) {
            const Slot& slot = slots_[index];
            if (slot.empty || slot.key.equals(key)) {
                return int64_t(index);
            }
        }
        return -1;
    }

    // The value stored under `key`, or null.
    Value* find(std::string_view key) {
        const int64_t index = lookup(key);
        if (index < 0 || slots_[size_t(index)].empty) return nullptr;
        return &slots_[size_t(index)].value;
    }
    const Value* find(std::string_view key) const { return const_cast<PrimeHashMap*>(this)->find(key); }

    // Marks every slot empty; the size stays.
    void clear() {
        for (Slot& slot : slots_) {
            slot.empty = true;
            slot.value = Value{};
        }
        count_ = 0;
    }

    // Stores a copy of a new key with its value; a present key is left as
    // it is. InsertedAndGrew when the table then grew.
    InsertResult insert(std::string_view key, Value value) {
        int64_t index = lookup(key);
        if (index < 0) {
            return InsertResult::NoRoom;
        }
        Slot& slot = slots_[size_t(index)];
        if (!slot.empty) {
            return InsertResult::Inserted;
        }
        slot.key = SimpleString(key);
        slot.value = std::move(value);
        slot.empty = false;
        ++count_;
        if (count_ > size() / 2) {
            grow();
            return InsertResult::InsertedAndGrew;
        }
        return InsertResult::Inserted;
    }

private:
    void grow() {
        std::vector<Slot> grown;
        try {
            grown.resize(nextPrime(2 * size()));
        } catch (const std::bad_alloc&) {
            return;
        }
        grown.swap(slots_);
        count_ = 0;
        for (Slot& old : grown) {
            if (!old.empty) {
                insert(old.key.view(), std::move(old.value));
            }
        }
    }

    std::vector<Slot> slots_;
    uint32_t count_ = 0;
};

}  // namespace korvel
