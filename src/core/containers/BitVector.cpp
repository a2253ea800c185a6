/*
 * Resizes, changes and reads a packed array of bits, checking each index against the bit count
 * before touching a byte.
 */
#include "core/containers/BitVector.h"

#include <algorithm>
#include <new>

namespace korvel {

bool BitVector::resize(size_t bits) {
    if (bits == 0) {
        std::vector<uint8_t>().swap(bytes_);
        bits_ = 0;
        return true;
    }
    try {
        // Rounds up to whole bytes: 9 bits give (9 + 7) / 8 = 2. The new array is built aside, so
        // a failed allocation leaves the old one intact.
        std::vector<uint8_t> resized((bits + 7) / 8, 0);
        std::copy_n(bytes_.begin(), std::min(bytes_.size(), resized.size()), resized.begin());
        bytes_.swap(resized);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bits_ = bits;
    return true;
}

void BitVector::set(size_t index) {
    if (index < bits_) {
        bytes_[index / 8] |= uint8_t(1u << (index % 8));
    }
}

void BitVector::clear(size_t index) {
    if (index < bits_) {
        bytes_[index / 8] &= uint8_t(~(1u << (index % 8)));
    }
}

int BitVector::test(size_t index) const {
    return index < bits_ ? (bytes_[index / 8] >> (index % 8)) & 1 : 0;
}

void BitVector::clearAll() {
    std::fill(bytes_.begin(), bytes_.end(), 0);
}

}  // namespace korvel
