/*
 * Encodes integers in groups of 7 bits and computes the header digest and the grid rectangle of
 * map files. The integer encoders differ only in how they choose the number of groups;
 * encodeGroups() then writes the bytes for all of them.
 */
#include "datafile/MapFormat.h"

#include "core/text/Sha1.h"
#include "datafile/FormatConstants.h"

namespace korvel {

namespace {

// The last `count` groups of 7 bits of value. A signed value comes in sign
// extended, so that its high groups carry the sign.
size_t encodeGroups(uint64_t value, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        // Takes the highest group first: 300 in two groups is 2 and 44, written as 0x82 0x2C.
        const uint8_t group = static_cast<uint8_t>((value >> (7 * (count - 1 - i))) & 0x7F);
        out[i] = i + 1 < count ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return count;
}

}  // namespace

size_t mbLength(uint64_t value) {
    size_t count = 1;
    // The bound on count also keeps the shift at 63 or less; a shift by 70 would be undefined.
    while (count < kMbMaxBytes64 && (value >> (7 * count)) != 0) {
        ++count;
    }
    return count;
}

size_t encodeMbUint64(uint64_t value, uint8_t* out) {
    return encodeGroups(value, mbLength(value), out);
}

size_t encodeMbInt32(int32_t value, uint8_t* out) {
    size_t count = kMbMaxBytes;
    for (size_t n = 1; n < kMbMaxBytes; ++n) {
        // n groups hold 7n bits including the sign, so one byte covers -64 to 63. The value -65
        // needs two and becomes 0xFF 0x3F.
        const int64_t limit = int64_t{1} << (7 * n - 1);
        if (value >= -limit && value < limit) {
            count = n;
            break;
        }
    }
    return encodeGroups(static_cast<uint64_t>(int64_t{value}), count, out);
}

size_t encodeMbUint16(uint16_t value, uint8_t* out) {
    return encodeGroups(value, value < 128 ? 1 : 2, out);
}

size_t encodeFullWidthMbUint32(uint32_t value, uint8_t* out) {
    // Leading zero groups fill the width: 1 becomes 0x80 0x80 0x80 0x80 0x01.
    return encodeGroups(value, kMbMaxBytes, out);
}

bool mapHasReservedText(uint16_t major, uint16_t minor) {
    return major >= 2 && minor >= 4;
}

void mapHeaderDigest(const uint8_t* file, uint32_t signedStart, uint32_t digestOffset,
                     uint8_t (&digest)[kMapDigestLength]) {
    Sha1Context context;
    sha1Init(context);
    sha1Update(context, file, kMapDigestPrefix);
    // signedStart must not exceed digestOffset, or the unsigned length wraps.
    sha1Update(context, file + signedStart, digestOffset - signedStart);
    sha1Update(context, kMapHeaderSignatureConstant.data(), kMapHeaderSignatureConstant.size());
    sha1Final(context, digest);
}

bool GridDescriptor::isValid() const {
    // Compares in 64 bits, so that an edge past the 32-bit range does not wrap into a match. A
    // default descriptor passes, with no cells and equal edges.
    return int64_t{maxX} == int64_t{minX} + int64_t{columns} * cellWidth &&
           int64_t{maxY} == int64_t{minY} + int64_t{rows} * cellHeight;
}

GridDescriptor GridDescriptor::make(int32_t minX, int32_t minY, uint32_t cellWidth, uint32_t cellHeight, uint32_t rows,
                                    uint32_t columns, uint32_t indexOffset) {
    GridDescriptor grid;
    grid.minX = minX;
    grid.minY = minY;
    // With minX -5000 and 10 columns of 1000, maxX is 5000. The cast keeps 32 bits, so the caller
    // must choose a grid whose edges fit.
    grid.maxX = static_cast<int32_t>(int64_t{minX} + int64_t{columns} * cellWidth);
    grid.maxY = static_cast<int32_t>(int64_t{minY} + int64_t{rows} * cellHeight);
    grid.cellWidth = cellWidth;
    grid.cellHeight = cellHeight;
    grid.rows = rows;
    grid.columns = columns;
    grid.indexOffset = indexOffset;
    return grid;
}

}  // namespace korvel
