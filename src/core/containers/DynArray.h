#pragma once
// A growable array of elements whose capacity grows by a fixed step, with a
// comparator object for searches and sorts. PtrArray is its pointer form.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvel {

// Compares two elements: 0 when they match, negative when a sorts first.
// The default answers a - b for values of up to 32 bits (wrapping), the
// natural order for pointers and other ordered types, and the byte order
// for plain records.
template <typename T>
class DynArrayComparator {
public:
    virtual ~DynArrayComparator() = default;

    // Neutral: the natural order is the order of every array the program
    // keeps; a caller that needs another sets a comparator of its own.
    virtual int compare(const T& a, const T& b) const {
        if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
            return int32_t(uint32_t(a) - uint32_t(b));
        } else if constexpr (std::totally_ordered<T>) {
            return a < b ? -1 : b < a ? 1 : 0;
        } else {
            static_assert(std::is_trivially_copyable_v<T>, "give such elements a comparator of their own");
            return std::memcmp(&a, &b, sizeof(T));
        }
    }

    // Compares two elements by their addresses; derived comparators order
    // records. Neutral: without a record order of its own a comparator orders
    // records as it orders their values.
    virtual int compareRecords(const T* a, const T* b) const { return compare(*a, *b); }
};

enum class SortOrder { Ascending, Descending, ByRecords };

template <typename T>
class DynArray {
public:
    // Allocates the initial capacity; on failure the array has no storage.
    // New slots hold emptyValue until an element is stored there.
    explicit DynArray(int initialCapacity = 10, int growStep = 10, T emptyValue = T())
        : comparator_(std::make_unique<DynArrayComparator<T>>()),
          growStep_(growStep),
          initialCapacity_(initialCapacity),
          emptySlot_(std::move(emptyValue)) {
        allocate(initialCapacity);
    }
    DynArray(DynArray&&) noexcept = default;
    DynArray& operator=(DynArray&&) noexcept = default;

    int count() const { return count_; }
    int capacity() const { return int(items_.size()); }
    int growStep() const { return growStep_; }
    int endPos() const { return count_; }
    T& operator[](int index) { return items_[size_t(index)]; }
    const T& operator[](int index) const { return items_[size_t(index)]; }
    T* data() { return items_.data(); }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + count_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + count_; }

    void setComparator(std::unique_ptr<DynArrayComparator<T>> comparator) { comparator_ = std::move(comparator); }
    const DynArrayComparator<T>& comparator() const { return *comparator_; }

    // Appends; answers the new index, or -1 when the array could not grow.
    int add(T element) {
        if (count_ == capacity() && !growBy(growStep_)) {
            return -1;
        }
        items_[size_t(count_)] = std::move(element);
        return count_++;
    }

    // Grows the storage to exactly newCapacity; false when the capacity is
    // already that large or memory ran out.
    bool reserve(int newCapacity) { return newCapacity > capacity() && reallocate(newCapacity); }

    // Inserts before index (appends at or past the end); false when full and unable to grow.
    bool insertAt(T element, int index) {
        if (index < 0 || index >= count_) {
            return add(std::move(element)) >= 0;
        }
        if (count_ == capacity() && !growBy(growStep_)) {
            return false;
        }
        for (int i = count_; i > index; --i) {
            items_[size_t(i)] = std::move(items_[size_t(i - 1)]);
        }
        items_[size_t(index)] = std::move(element);
        ++count_;
        return true;
    }

    // Removes the element at index; nothing for an index outside the array.
    void removeAt(int index) {
        if (index < 0 || index >= count_) {
            return;
        }
        for (int i = index; i + 1 < count_; ++i) {
            items_[size_t(i)] = std::move(items_[size_t(i + 1)]);
        }
        items_[size_t(--count_)] = emptySlot();
    }

    // Position of the first element that compares equal to key, else endPos().
    int findIf(const T& key) const {
        for (int i = 0; i < count_; ++i) {
            if (comparator_->compare(key, items_[size_t(i)]) == 0) return i;
        }
        return endPos();
    }

    // Removes the first element matching value; nothing when none does.
    void remove(const T& value) { removeAt(findIf(value)); }

    // Empties the array; storage of another size goes back to the initial capacity.
    void reset() {
        count_ = 0;
        if (capacity() != initialCapacity_) {
            allocate(initialCapacity_);
        }
    }

    // Sorts [first, end) with a quicksort whose pivot is the range's first
    // element; the order of equal elements follows from that scheme.
    void sort(int first, int end, SortOrder order = SortOrder::Ascending) {
        if (first < 0 || end > count_) return;
        // Recursing into the smaller part only keeps the stack shallow on
        // already sorted input; the result is the same.
        while (end - first > 1) {
            int split = partition(first, end, order);
            if (split - first < end - split) {
                sort(first, split, order);
                first = split + 1;
            } else {
                sort(split + 1, end, order);
                end = split;
            }
        }
    }

protected:
    std::vector<T>& storage() { return items_; }

private:
    bool sortsBefore(const T& element, const T& pivot, SortOrder order) const {
        switch (order) {
            case SortOrder::Ascending:
                return comparator_->compare(element, pivot) < 0;
            case SortOrder::Descending:
                return comparator_->compare(element, pivot) > 0;
            case SortOrder::ByRecords:
                return comparator_->compareRecords(&element, &pivot) < 0;
        }
        return false;
    }

    int partition(int first, int end, SortOrder order) {
        int store = first + 1;
        for (int i = first + 1; i < end; ++i) {
            if (sortsBefore(items_[size_t(i)], items_[size_t(first)], order)) {
                std::swap(items_[size_t(i)], items_[size_t(store++)]);
            }
        }
        std::swap(items_[size_t(first)], items_[size_t(store - 1)]);
        return store - 1;
    }

    T emptySlot() const {
        if constexpr (std::is_copy_constructible_v<T>) {
            return emptySlot_;
        } else {
            return T();
        }
    }

    bool growBy(int step) { return step > 0 && reallocate(capacity() + step); }

    bool reallocate(int newCapacity) {
        try {
            std::vector<T> grown;
            grown.reserve(size_t(newCapacity));
            for (int i = 0; i < count_; ++i) grown.push_back(std::move(items_[size_t(i)]));
            while (grown.size() < size_t(newCapacity)) grown.push_back(emptySlot());
            items_.swap(grown);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    void allocate(int newCapacity) {
        try {
            std::vector<T> fresh;
            size_t slots = size_t(std::max(newCapacity, 0));
            fresh.reserve(slots);
            while (fresh.size() < slots) fresh.push_back(emptySlot());
            items_.swap(fresh);
        } catch (const std::bad_alloc&) {
            std::vector<T>().swap(items_);
        }
    }

    std::vector<T> items_;
    std::unique_ptr<DynArrayComparator<T>> comparator_;
    int growStep_;
    int initialCapacity_;
    int count_ = 0;
    T emptySlot_;
};

// The array of pointers (or pointer-sized values).
template <typename T>
using PtrArray = DynArray<T*>;

// A pointer array that owns its elements: clear destroys every element (index
// 0 first) and then empties the array as reset does.
template <typename T>
class OwnedPtrVector : public DynArray<std::unique_ptr<T>> {
public:
    using DynArray<std::unique_ptr<T>>::DynArray;

    void clear() {
        for (auto& element : this->storage()) element.reset();
        this->reset();
    }
};

// A pointer array of owned texts: clear frees every text and leaves null
// slots behind; the count and the storage stay as they are.
class FixedList : public DynArray<std::unique_ptr<std::string>> {
public:
    using DynArray<std::unique_ptr<std::string>>::DynArray;

    void clear() {
        for (auto& text : storage()) text.reset();
    }
};

}  // namespace korvel
