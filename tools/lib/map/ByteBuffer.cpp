#include "map/ByteBuffer.h"

namespace korvel::mapwriter {

void ByteBuffer::u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}

void ByteBuffer::u24(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u8(static_cast<uint8_t>(v >> 16));
}

void ByteBuffer::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}

void ByteBuffer::append(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteBuffer::text0(std::string_view text) {
    append(text);
    u8(0);
}

void ByteBuffer::alignTo(uint32_t n, uint32_t origin) {
    while ((origin + size()) % n != 0) u8(0);
}

void ByteBuffer::mbUint64(uint64_t v) {
    int groups = 1;
    while (groups < 10 && (v >> (7 * groups)) != 0) ++groups;
    for (int g = groups - 1; g > 0; --g) u8(static_cast<uint8_t>(0x80 | ((v >> (7 * g)) & 0x7F)));
    u8(static_cast<uint8_t>(v & 0x7F));
}

void ByteBuffer::mbInt32(int32_t v) {
    // Enough groups that the first group's bit 6 carries the sign.
    int groups = 1;
    while (groups < 5) {
        const int64_t limit = int64_t{1} << (7 * groups - 1);
        if (v >= -limit && v < limit) break;
        ++groups;
    }
    const int64_t value = v;
    for (int g = groups - 1; g > 0; --g) u8(static_cast<uint8_t>(0x80 | ((value >> (7 * g)) & 0x7F)));
    u8(static_cast<uint8_t>(value & 0x7F));
}

void ByteBuffer::mbUint16(uint16_t v) {
    if (v < 128) {
        u8(static_cast<uint8_t>(v));
        return;
    }
    u8(static_cast<uint8_t>(0x80 | ((v >> 7) & 0x7F)));
    u8(static_cast<uint8_t>(v & 0x7F));
}

void ByteBuffer::patchU32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t ByteBuffer::mbUint32Length(uint32_t v) {
    uint32_t n = 1;
    while (n < 5 && (v >> (7 * n)) != 0) ++n;
    return n;
}

}  // namespace korvel::mapwriter
