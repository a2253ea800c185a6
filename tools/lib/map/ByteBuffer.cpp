/*
 * Splits integers into bytes with the lowest byte first, whatever the machine's own byte order,
 * and has the MapFormat encoders fill a small local array whose returned count says how many bytes
 * to append.
 */
#include "map/ByteBuffer.h"

#include "datafile/MapFormat.h"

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

void ByteBuffer::terminatedText(std::string_view text) {
    append(text);
    u8(0);
}

void ByteBuffer::alignTo(uint32_t n, uint32_t origin) {
    // The padding depends on where the buffer will lie: with origin 10, size 3 and n 8 the end 13
    // rounds up to 16, so three zeros follow.
    zeros(static_cast<uint32_t>(alignUp(uint64_t{origin} + size(), n) - origin - size()));
}

void ByteBuffer::mbUint64(uint64_t v) {
    uint8_t code[kMbMaxBytes64];
    append(code, encodeMbUint64(v, code));
}

void ByteBuffer::mbInt32(int32_t v) {
    uint8_t code[kMbMaxBytes];
    append(code, encodeMbInt32(v, code));
}

void ByteBuffer::mbUint16(uint16_t v) {
    uint8_t code[kMbMaxBytes];
    append(code, encodeMbUint16(v, code));
}

void ByteBuffer::fullWidthMbUint32(uint32_t v) {
    uint8_t code[kMbMaxBytes];
    append(code, encodeFullWidthMbUint32(v, code));
}

void ByteBuffer::patchU32(uint32_t at, uint32_t v) {
    // Assigns by index without growing the buffer, so at + 3 must lie inside it already.
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace korvel::mapwriter
