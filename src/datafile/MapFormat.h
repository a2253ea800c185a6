// The byte layout of map files, shared by their reader (MapFile and its
// section readers) and their writer (tools/lib/map): the variable-length
// integer code, alignment, the fixed header, the section ids the header
// readers look up, and the marks of the grid index. docs/formats.md walks
// through the whole layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

// --- Variable-length integers ---
// Groups of 7 bits, most significant first; bit 7 is set on every byte but
// the last. The signed form takes the first group as a 7-bit two's-complement
// number, so bit 6 of the first byte carries the sign.

// Longest code of a 32-bit value and of a 64-bit value.
constexpr size_t kMbMaxBytes = 5;
constexpr size_t kMbMaxBytes64 = 10;

// Bytes the shortest unsigned code of the value takes (1 to 10).
size_t mbLength(uint64_t value);
// Each writes the shortest code into out and answers its length; out holds at
// least kMbMaxBytes (kMbMaxBytes64 for encodeMbUint64).
size_t encodeMbUint64(uint64_t value, uint8_t* out);
inline size_t encodeMbUint32(uint32_t value, uint8_t* out) {
    return encodeMbUint64(value, out);
}
size_t encodeMbInt32(int32_t value, uint8_t* out);
// The 16-bit form holds 14 bits of value in at most two bytes; higher bits
// are dropped.
size_t encodeMbUint16(uint16_t value, uint8_t* out);
// A 32-bit value in all five bytes whatever its size, so that what follows it
// does not move when the value changes.
size_t encodeFullWidthMbUint32(uint32_t value, uint8_t* out);

// The offset rounded up to a multiple of n (n > 0).
constexpr uint64_t alignUp(uint64_t offset, uint32_t n) {
    return (offset + n - 1) / n * n;
}

// --- Fixed header ---
constexpr uint16_t kMapMagic = 0xFECA;  // the bytes CA FE
constexpr uint32_t kMapDirectoryOffsetField = 4;
constexpr uint32_t kMapFileSizeField = 8;
// Offset of the whole-file CRC-32; the sum leaves its own four bytes out.
constexpr uint32_t kMapChecksumOffset = 12;
constexpr uint32_t kMapChecksumEnd = kMapChecksumOffset + 4;
// The digest covers the bytes before the checksum, the signed span and the
// signature constant.
constexpr uint32_t kMapDigestPrefix = kMapChecksumOffset;
constexpr uint32_t kMapDigestLength = 20;
// The header up to the end of its digest lies within this many bytes.
constexpr uint32_t kMapHeaderLimit = 512;
// The digest input is assembled in a buffer of 200 bytes.
constexpr uint32_t kMapMaxSignedSpan = 200 - kMapDigestPrefix - 5;
// The country lists start at an even offset.
constexpr uint32_t kCountryListAlignment = 2;

// Whether the header of a map of this version holds the reserved text after
// the ISO code (both conditions on their own: 3.0 does not).
bool mapHasReservedText(uint16_t major, uint16_t minor);

// The header signature: SHA-1 over the first kMapDigestPrefix bytes of the
// file, the signed span [signedStart, digestOffset) and the map signature
// constant. `file` holds the file from byte 0 at least up to digestOffset.
void mapHeaderDigest(const uint8_t* file, uint32_t signedStart, uint32_t digestOffset,
                     uint8_t (&digest)[kMapDigestLength]);

// A grid over the map's rectangle, in world units.
struct GridDescriptor {
    int32_t minX = 0x7FFFFFFF;
    int32_t minY = 0x7FFFFFFF;
    int32_t maxX = 0x7FFFFFFF;
    int32_t maxY = 0x7FFFFFFF;
    uint32_t cellWidth = 0;
    uint32_t cellHeight = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    // File offset of the grid's cell index.
    uint32_t indexOffset = 0;

    // The rectangle is exactly columns x rows cells.
    bool isValid() const;
    static GridDescriptor make(int32_t minX, int32_t minY, uint32_t cellWidth, uint32_t cellHeight, uint32_t rows,
                               uint32_t columns, uint32_t indexOffset);
};

// An origin record of the header. Element coordinates count from the second
// one; the first and the reserved values are carried but not interpreted.
struct MapOrigin {
    int32_t y = 0;
    int32_t x = 0;
    uint32_t reserved = 0;
};

// --- Section chain ---
// Each section: id and length as unsigned variable-length integers, zero
// bytes up to the next multiple of kSectionAlignment, then the body.
constexpr uint32_t kSectionAlignment = 4;

constexpr uint32_t kSectionPoiCategories = 0x5004;
// JPEG pictures of points of interest, found by offsets in their records.
constexpr uint32_t kSectionPoiPhotos = 0x5005;
constexpr uint32_t kSectionMapInfo = 0x5007;
constexpr uint32_t kSectionLanes = 0x500E;

// --- Grid index and cells ---
// The cell index starts with this mark and one more value; the table of
// 32-bit cell offsets follows at the next multiple of kCellTableAlignment,
// counted in file offsets.
constexpr uint32_t kCellIndexMark = 4096;
constexpr uint32_t kCellTableAlignment = 4;

// Cell flags (the cell header value >> 4): elements of a neighbouring cell
// reach into this one, or the cell carries a list of farther neighbours.
constexpr uint32_t kCellFromLeft = 0x20;
constexpr uint32_t kCellFromRight = 0x40;
constexpr uint32_t kCellFromNextRow = 0x80;
constexpr uint32_t kCellFromPreviousRow = 0x100;
constexpr uint32_t kCellHasNeighbourList = 0x200;

// Kinds of the entries of a cell; a kind whose low four bits are 0 ends them.
constexpr uint32_t kPlaceEntry = 5;
constexpr uint32_t kPoiEntry = 6;
constexpr uint32_t roadEntryKind(uint32_t roadClass) {
    return roadClass * 16 + 4;
}

// Bits of an element's attribute block contents value (length << 2 | bits).
constexpr uint32_t kBlockHasReferences = 1;
constexpr uint32_t kBlockHasHouseNumbers = 2;

}  // namespace korvel
