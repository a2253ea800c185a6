/*
 * Serialises region outlines and raster tile trees into a ByteBuffer and saves them to disk. The
 * TileIndexWriter constructor emits the whole header, so it has to be complete by then; nodes
 * follow in call order. A parent is written before its children with zeroed offset slots, and a
 * caller reads position() just before writing a child, then hands it to setChildOffset with that
 * child's slot.
 */
#include "raster/RasterIndexWriter.h"

#include "map/MapWriter.h"

namespace korvel::tools {

namespace {

// The field tag takes part in the scrambling, so a value has to be passed with the tag of the
// place it is written to.
void putField(mapwriter::ByteBuffer& out, tileformat::Field f, int32_t v) {
    out.u32(static_cast<uint32_t>(tileformat::scrambleField(f, v)));
}

}  // namespace

std::vector<uint8_t> regionIndexBytes(const std::vector<RegionSpec>& regions) {
    mapwriter::ByteBuffer out;
    out.u16(0x494F);
    out.u32(static_cast<uint32_t>(regions.size()));
    for (const RegionSpec& r : regions) {
        out.u32(static_cast<uint32_t>(r.points.size()));
        for (const RasterPoint& p : r.points) {
            out.u32(static_cast<uint32_t>(p.x));
            out.u32(static_cast<uint32_t>(p.y));
        }
        // The length is a single byte, which limits a name to 255 bytes.
        out.u8(static_cast<uint8_t>(r.name.size()));
        out.append(r.name);
    }
    return out.take();
}

bool writeRegionIndex(const std::string& folder, const std::vector<RegionSpec>& regions) {
    return mapwriter::writeFileBytes(folder + "data.owi", regionIndexBytes(regions));
}

TileIndexWriter::TileIndexWriter(const TileIndexHeader& header) {
    bytes_.u16(header.headerWord);
    bytes_.zeros(3);
    bytes_.u8(header.scaleTenths);
    for (unsigned i = 0; i < tileformat::kTextLength; ++i) {
        // A short text is padded with zeros and a long one is cut, so the header keeps its size;
        // the padding is scrambled like the characters.
        uint8_t c = i < header.text.size() ? static_cast<uint8_t>(header.text[i]) : 0;
        bytes_.u8(tileformat::scrambleTextByte(i, c));
    }
    bytes_.u32(static_cast<uint32_t>(header.rotation));
    bytes_.u16(tileformat::scrambleBlockLength(static_cast<uint16_t>(header.block.size())));
    for (unsigned i = 0; i < header.block.size(); ++i) {
        bytes_.u8(tileformat::scrambleBlockByte(i, header.block[i]));
    }
    bytes_.u16(0);
}

std::vector<uint32_t> TileIndexWriter::innerNode(const RasterRect& bounds, uint16_t childCount) {
    bytes_.u8(tileformat::kInnerNode);
    putField(bytes_, tileformat::RectXStart, bounds.left);
    putField(bytes_, tileformat::RectXEnd, bounds.right);
    putField(bytes_, tileformat::RectYStart, bounds.bottom);
    putField(bytes_, tileformat::RectYEnd, bounds.top);
    bytes_.u16(childCount);
    std::vector<uint32_t> slots;
    for (uint16_t i = 0; i < childCount; ++i) {
        // The position is taken before the placeholder is written, so it is where the slot's first
        // byte lies.
        slots.push_back(position());
        bytes_.u32(0);
    }
    return slots;
}

void TileIndexWriter::setChildOffset(uint32_t slot, uint32_t target) {
    bytes_.patchU32(slot, target);
}

void TileIndexWriter::leaf(const std::vector<TileSpec>& tiles) {
    bytes_.u8(tileformat::kLeafNode);
    bytes_.u32(static_cast<uint32_t>(tiles.size()));
    for (const TileSpec& t : tiles) {
        bytes_.u8(static_cast<uint8_t>(t.name.size()));
        bytes_.append(t.name);
        // The stored order is x, height, y, width, unlike that of TileSpec.
        putField(bytes_, tileformat::TileOriginX, t.originX);
        putField(bytes_, tileformat::TileHeight, t.height);
        putField(bytes_, tileformat::TileOriginY, t.originY);
        putField(bytes_, tileformat::TileWidth, t.width);
        bytes_.u32(static_cast<uint32_t>(t.data.size()));
        bytes_.append(t.data);
    }
}

bool TileIndexWriter::save(const std::string& path) const {
    return mapwriter::writeFileBytes(path, bytes_.bytes());
}

}  // namespace korvel::tools
