/*
 * Builds two kinds of binary index in memory and saves each in one go: a flat list of named
 * regions with their points, and a tree of inner nodes and leaves that carry tile data. Plain
 * numbers go out low byte first. The tree grows front to back in one shared buffer, starting with
 * the header that the constructor writes. An inner node reserves room for its child offsets and
 * returns where they sit, so the caller can write the children, fill those places in and save
 * last.
 */
#include "RasterIndexWriter.h"

#include <fstream>

namespace korvel::tools {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putField(std::vector<uint8_t>& out, tileformat::Field f, int32_t v) {
    put32(out, static_cast<uint32_t>(tileformat::scrambleField(f, v)));
}

// An existing file is replaced. When the open fails, the stream is in a failed state, the write
// does nothing and the result is false.
bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

std::vector<uint8_t> regionIndexBytes(const std::vector<RegionSpec>& regions) {
    std::vector<uint8_t> out;
    put16(out, 0x494F);
    put32(out, static_cast<uint32_t>(regions.size()));
    for (const RegionSpec& r : regions) {
        put32(out, static_cast<uint32_t>(r.points.size()));
        for (const RasterPoint& p : r.points) {
            // Negative coordinates keep their two's complement bits: -1 goes out as FF FF FF FF.
            put32(out, static_cast<uint32_t>(p.x));
            put32(out, static_cast<uint32_t>(p.y));
        }
        // The length takes one byte, so a name must fit in 255 bytes.
        out.push_back(static_cast<uint8_t>(r.name.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
    }
    return out;
}

bool writeRegionIndex(const std::string& folder, const std::vector<RegionSpec>& regions) {
    // The file name is joined on as it is, so the folder must already end with a separator.
    return saveBytes(folder + "data.owi", regionIndexBytes(regions));
}

TileIndexWriter::TileIndexWriter(const TileIndexHeader& header) {
    u16(header.headerWord);
    bytes_.insert(bytes_.end(), 3, 0);
    bytes_.push_back(header.scaleTenths);
    // The text has a fixed width: longer text is cut at kTextLength, shorter text is filled up
    // with zeros, and the filler is scrambled by its position like the rest.
    for (unsigned i = 0; i < tileformat::kTextLength; ++i) {
        uint8_t c = i < header.text.size() ? static_cast<uint8_t>(header.text[i]) : 0;
        bytes_.push_back(tileformat::scrambleTextByte(i, c));
    }
    u32(static_cast<uint32_t>(header.rotation));
    u16(tileformat::scrambleBlockLength(static_cast<uint16_t>(header.block.size())));
    for (unsigned i = 0; i < header.block.size(); ++i) {
        bytes_.push_back(tileformat::scrambleBlockByte(i, header.block[i]));
    }
    u16(0);
}

std::vector<uint32_t> TileIndexWriter::innerNode(const RasterRect& bounds, uint16_t childCount) {
    bytes_.push_back(tileformat::kInnerNode);
    putField(bytes_, tileformat::RectX1, bounds.left);
    putField(bytes_, tileformat::RectX2, bounds.right);
    putField(bytes_, tileformat::RectY1, bounds.bottom);
    putField(bytes_, tileformat::RectY2, bounds.top);
    u16(childCount);
    std::vector<uint32_t> slots;
    for (uint16_t i = 0; i < childCount; ++i) {
        // The place is noted before the zero is written, so it points at the first byte of the
        // reserved offset.
        slots.push_back(position());
        u32(0);
    }
    return slots;
}

void TileIndexWriter::setChildOffset(uint32_t slot, uint32_t target) {
    // Overwrites four bytes in place, low byte first: 0x1234 is stored as 34 12 00 00. The slot
    // has to be one that innerNode returned.
    for (int i = 0; i < 4; ++i) bytes_[slot + i] = static_cast<uint8_t>(target >> (8 * i));
}

void TileIndexWriter::leaf(const std::vector<TileSpec>& tiles) {
    bytes_.push_back(tileformat::kLeafNode);
    u32(static_cast<uint32_t>(tiles.size()));
    for (const TileSpec& t : tiles) {
        bytes_.push_back(static_cast<uint8_t>(t.name.size()));
        bytes_.insert(bytes_.end(), t.name.begin(), t.name.end());
        // The order on disk alternates origin and size, X with height and then Y with width.
        putField(bytes_, tileformat::TileOriginX, t.originX);
        putField(bytes_, tileformat::TileHeight, t.height);
        putField(bytes_, tileformat::TileOriginY, t.originY);
        putField(bytes_, tileformat::TileWidth, t.width);
        u32(static_cast<uint32_t>(t.data.size()));
        bytes_.insert(bytes_.end(), t.data.begin(), t.data.end());
    }
}

bool TileIndexWriter::save(const std::string& path) const { return saveBytes(path, bytes_); }

void TileIndexWriter::u16(uint16_t v) { put16(bytes_, v); }

void TileIndexWriter::u32(uint32_t v) { put32(bytes_, v); }

}  // namespace korvel::tools
