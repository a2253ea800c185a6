// Reader of element records: placed on a grid cell it walks the cell's
// entries; placed on an element it decodes the element's header, attribute
// block and points. Every count and length it reads is checked against the
// map file before use.
#pragma once

#include <cstdint>
#include <vector>

#include "datafile/MapReader.h"
#include "geometry/MapPoint.h"

namespace korvel {

class MapFile;

// Points read from elements, appended in file order.
using PointBuffer = std::vector<MapPoint>;

// Whether a position lies within the world's longitudes and latitudes; the
// distance arithmetic of the queries relies on it.
inline bool isWorldPoint(MapPoint p) {
    constexpr int32_t kMaxX = 180 * 600000, kMaxY = 90 * 600000;
    return p.x >= -kMaxX && p.x <= kMaxX && p.y >= -kMaxY && p.y <= kMaxY;
}

// The fixed part of an element record.
struct ElementHeader {
    uint32_t flags = 0;
    uint32_t firstNode = 0;
    uint32_t pointCount = 0;
    uint8_t direction = 3;  // 1 to 3
    bool hasBlock = false;
    uint32_t contents = 0;    // the attribute block's contents value
    uint32_t blockStart = 0;  // position after the contents value
    uint32_t blockEnd = 0;    // position after the block
};

class ElementReader : public MapReader {
public:
    // Placed at `base` of the map's file (0 to be placed later).
    ElementReader(const MapFile& map, uint32_t base);

    bool placeOnCell(uint32_t cellOffset, const MapRect& rect);
    // Positions the reader at the body of the first entry of `kind`.
    bool findEntry(uint32_t kind);
    // Reads the neighbour list of the cell: (row delta, column delta) pairs.
    bool readNeighbours(std::vector<std::pair<int32_t, int32_t>>& pairs);

    // Decodes the element header at the current position and leaves the
    // reader at its first point. False for a malformed record.
    bool readElementHeader(ElementHeader& header);
    // Reads `count` points (the first relative to the map origin).
    bool readPoints(uint32_t count, MapPoint origin, PointBuffer& points);
    // The first or the last of `count` points, without keeping the others
    // (the first is read alone). False for no points or a malformed one.
    bool readEndPoint(uint32_t count, MapPoint origin, bool last, MapPoint& point);
    // Reads over house-number items up to the last; false when malformed.
    bool skipHouseNumbers(uint32_t blockEnd);

    // The absolute file offset of the current position.
    uint32_t fileOffset() const { return base() + tell(); }
    // Whether the position still lies inside the map file.
    bool inside() const;

    uint32_t cellFlags = 0;
    uint32_t entryStart = 0;
    uint32_t entryEnd = 0;
    MapRect rect;

private:
    // Decodes the points one by one into `take`, which answers whether to
    // read on.
    template <typename Take>
    bool walkPoints(uint32_t count, MapPoint origin, Take take);

    const MapFile& map_;
};

}  // namespace korvel
