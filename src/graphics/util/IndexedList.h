// An indexable sequence of the 3D code (a scene's children and materials, the
// model store's sources, the strip builder's runs): values are kept in a chain
// in insertion order, which teardown follows, and reached by index through an
// array in index order. The count is 16 bits, as the model files count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <vector>

namespace korvel {

template <typename T>
class IndexedList {
public:
    static constexpr int kMaxCount = 0xFFFF;

    // Inserts at 0 .. count (count appends); false outside that range or
    // when the list is full.
    bool insert(const T& value, int index) {
        if (index < 0 || index > count() || count() >= kMaxCount) {
            return false;
        }
        if (count() + 1 > capacity_) {
            capacity_ = std::min(2 * (count() + 1), kMaxCount);
            index_.reserve(std::size_t(capacity_));
        }
        chain_.push_back(value);
        index_.insert(index_.begin() + index, std::prev(chain_.end()));
        return true;
    }
    bool append(const T& value) { return insert(value, count()); }

    bool removeAt(int index) {
        if (index < 0 || index >= count()) {
            return false;
        }
        chain_.erase(index_[std::size_t(index)]);
        index_.erase(index_.begin() + index);
        return true;
    }

    T& operator[](int index) { return *index_[std::size_t(index)]; }
    const T& operator[](int index) const { return *index_[std::size_t(index)]; }
    int count() const { return int(index_.size()); }
    int capacity() const { return capacity_; }

    void clear() {
        chain_.clear();
        index_.clear();
        index_.shrink_to_fit();
        capacity_ = 0;
    }

    void copyFrom(const IndexedList& other) {
        clear();
        for (int i = 0; i < other.count(); ++i) append(other[i]);
    }

    // The values in the order they were inserted.
    template <typename Fn>
    void forEachInChain(Fn&& fn) const {
        for (const T& value : chain_) fn(value);
    }

private:
    std::list<T> chain_;
    std::vector<typename std::list<T>::iterator> index_;
    int capacity_ = 0;
};

}  // namespace korvel
