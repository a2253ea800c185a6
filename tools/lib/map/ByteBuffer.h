// A growing little-endian byte buffer with the map format's variable-length
// integers (MapFormat.h). Every section builder of the map writer writes into
// one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel::mapwriter {

class ByteBuffer {
public:
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v);
    void u24(uint32_t v);
    void u32(uint32_t v);
    void append(const std::vector<uint8_t>& bytes);
    void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    // Text followed by its terminating 0 byte.
    void terminatedText(std::string_view text);
    // Zero bytes until the size is a multiple of n, counting from `origin`.
    void alignTo(uint32_t n, uint32_t origin = 0);
    void zeros(uint32_t n) { bytes_.insert(bytes_.end(), n, 0); }

    void mbUint32(uint32_t v) { mbUint64(v); }
    void mbUint64(uint64_t v);
    void mbInt32(int32_t v);
    // The two-byte form read as 16 bits: at most 14 bits of value.
    void mbUint16(uint16_t v);
    // All five bytes whatever the value (encodeFullWidthMbUint32).
    void fullWidthMbUint32(uint32_t v);

    // Overwrites four bytes at `at` (written before with u32).
    void patchU32(uint32_t at, uint32_t v);

private:
    void append(const uint8_t* bytes, size_t count) { bytes_.insert(bytes_.end(), bytes, bytes + count); }

    std::vector<uint8_t> bytes_;
};

}  // namespace korvel::mapwriter
