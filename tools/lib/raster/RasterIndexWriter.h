// Writes region index files ("data.owi") and raster tile index files in the
// byte layout RegionIndex reads, scrambling included. The tile writer is a
// low-level builder: nodes are appended one by one and child offsets patched,
// so tests can also write malformed trees.
#pragma once

#include "map/ByteBuffer.h"
#include "mapdata/RegionIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tools {

struct RegionSpec {
    std::string name;
    std::vector<RasterPoint> points;  // closed: the last point repeats the first
};

std::vector<uint8_t> regionIndexBytes(const std::vector<RegionSpec>& regions);
bool writeRegionIndex(const std::string& folder, const std::vector<RegionSpec>& regions);

struct TileSpec {
    std::string name;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> data;
};

struct TileIndexHeader {
    uint16_t headerWord = 1;
    uint8_t scaleTenths = 10;
    std::string text = "ABCDEF";  // six characters
    int32_t rotation = 0;
    std::vector<uint8_t> block;
};

class TileIndexWriter {
public:
    explicit TileIndexWriter(const TileIndexHeader& header);

    uint32_t position() const { return bytes_.size(); }
    // Appends an inner node with `childCount` child offsets (all 0) and
    // answers the positions of those offset slots for setChildOffset.
    std::vector<uint32_t> innerNode(const RasterRect& bounds, uint16_t childCount);
    void setChildOffset(uint32_t slot, uint32_t target);
    void leaf(const std::vector<TileSpec>& tiles);

    const std::vector<uint8_t>& bytes() const { return bytes_.bytes(); }
    bool save(const std::string& path) const;

private:
    mapwriter::ByteBuffer bytes_;
};

}  // namespace korvel::tools
