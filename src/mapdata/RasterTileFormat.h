// Byte layout shared by the raster tile index reader and the tools that write
// tile index files: rectangles in the raster grid and the scrambling of the
// stored fields. Reader and writers must use the same constants, so they live
// here only.
#pragma once

#include <array>
#include <cstdint>

namespace korvel {

// Left is the minimum x, top the maximum y, right the maximum x, bottom the
// minimum y (y grows upward in the raster grid).
struct RasterRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const RasterRect&) const = default;
};

// Touching edges overlap.
inline bool rasterRectsOverlap(const RasterRect& a, const RasterRect& b) {
    return !(a.left > b.right || a.right < b.left || a.top < b.bottom || a.bottom > b.top);
}

namespace tileformat {

constexpr uint8_t kInnerNode = 2;
constexpr uint8_t kLeafNode = 8;
constexpr uint32_t kFirstBlockBytesScrambled = 32;
constexpr uint32_t kTextLength = 6;

// Field positions of the scrambled 32-bit values: the four values of an inner
// node's rectangle (x, x, y, y), then the four of a tile (origin x, height,
// origin y, width).
enum Field : unsigned { RectXStart, RectXEnd, RectYStart, RectYEnd, TileOriginX, TileHeight, TileOriginY, TileWidth };

constexpr std::array<uint32_t, 8> kFieldKeys = {0x5A17C3E9u, 0x0E6B42D1u, 0xA3F09C58u, 0x71D4286Bu,
                                                0xC82E57A4u, 0x3B9D0F16u, 0x96E1B47Cu, 0x4F2A63D8u};
constexpr uint16_t kBlockLengthKey = 0xB64Du;
constexpr std::array<uint8_t, kTextLength> kTextLetters = {'K', 'O', 'R', 'V', 'E', 'L'};
constexpr std::array<uint8_t, kTextLength> kTextBytes = {0x3C, 0x71, 0x0A, 0x55, 0x1F, 0x62};

// XOR is its own inverse: one function serves reading and writing.
inline int32_t scrambleField(Field f, int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) ^ kFieldKeys[f]);
}
inline uint16_t scrambleBlockLength(uint16_t v) {
    return static_cast<uint16_t>(v ^ kBlockLengthKey);
}
inline uint8_t unscrambleTextByte(unsigned i, uint8_t stored) {
    return static_cast<uint8_t>(static_cast<uint8_t>(stored - kTextLetters[i]) ^ kTextBytes[i]);
}
inline uint8_t scrambleTextByte(unsigned i, uint8_t plain) {
    return static_cast<uint8_t>(static_cast<uint8_t>(plain ^ kTextBytes[i]) + kTextLetters[i]);
}
// Each of the first 32 header-block bytes is XOR-ed with its position.
inline uint8_t scrambleBlockByte(unsigned i, uint8_t v) {
    return i < kFirstBlockBytesScrambled ? static_cast<uint8_t>(v ^ i) : v;
}

}  // namespace tileformat
}  // namespace korvel
