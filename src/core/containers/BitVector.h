#pragma once
// A resizable array of bits; bit i is bit i % 8 (least significant first) of byte i / 8.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

class BitVector {
public:
    BitVector() = default;

    // Keeps the old bytes that fit and zero-fills the rest; 0 bits frees the
    // bytes. False, with the vector unchanged, when memory runs out.
    bool resize(size_t bits);

    // Indexes at or beyond bitCount() are ignored; test answers 0 for them.
    void set(size_t index);
    void clear(size_t index);
    int test(size_t index) const;
    void clearAll();

    size_t bitCount() const { return bits_; }
    size_t byteCount() const { return bytes_.size(); }
    const uint8_t* bytes() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

}  // namespace korvel
