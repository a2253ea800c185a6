// The state of a spatial query on one map: the range of cells that covers the
// last rectangle and the further cells whose elements reach into it. Kept
// between calls so that an unchanged rectangle reads no index again.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/MapPoint.h"

namespace korvel {

struct GridDescriptor;
class MapFile;

class CellQuery {
public:
    // Cell key: (row << 16) | column.
    static uint32_t key(uint32_t column, uint32_t row) { return (row << 16) | (column & 0xFFFF); }

    // Walks the range row by row, then (when asked) the extra cells.
    void restart(bool withExtraCells) {
        cursor_ = 0;
        withExtras_ = withExtraCells;
    }
    bool next(uint32_t& column, uint32_t& row);

    // Forgets the last range, so that the next query reads the index again.
    void reset();

    int32_t firstColumn = -1, lastColumn = -1, firstRow = -1, lastRow = -1;
    const GridDescriptor* grid = nullptr;
    // In the order they were found; no key twice.
    std::vector<uint32_t> extraCells;

private:
    friend class MapFile;
    void addExtra(uint32_t column, uint32_t row);

    uint64_t cursor_ = 0;
    bool withExtras_ = true;
};

// One result of the nearest-road search.
struct NearRoadHit {
    MapPoint firstPoint;
    MapPoint lastPoint;
    MapPoint nearest;  // the projection of the query position
    MapPoint query;
    uint64_t squaredDistance = 0;  // squared planar distance in world units
    MapPoint segmentVector;        // scaled x and y difference of the nearest segment
    uint32_t firstNode = 0;
    const MapFile* map = nullptr;
    uint32_t segmentIndex = 0;  // end point of the nearest segment (1: first segment)
    uint8_t direction = 3;
    uint32_t offset = 0;    // the element's file offset
    uint8_t roadClass = 0;  // the road entry (0-9) the element was found in
};

}  // namespace korvel
