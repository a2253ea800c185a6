// The grid cell index of a map file and the spatial queries on it.
#include <algorithm>
#include <cstdlib>

#include "geometry/WorldUnits.h"
#include "mapdata/CellQuery.h"
#include "mapdata/ElementReader.h"
#include "mapdata/LinkList.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel {

namespace {

// Finds the map's road elements near a point by way of a grid of cells. A query turns a rectangle
// into a range of cells plus extra cells outside it that hold elements reaching in; the cell walk
// then yields both, and each cell's entries are read element by element and measured against the
// point. The node lookup builds on this with a very small radius. The query state keeps its range
// and extras between calls, so an unchanged range is not walked again, and it must be restarted
// before its cells are stepped through.
constexpr uint32_t kScaleOfOverview = 375;
// Serves as search radius and as a strict bound on each axis: an end point 4 units off is
// accepted, one 5 units off is not.
constexpr int32_t kNodeTolerance = 5;
// About 185 km; keeps the squared distances far from overflowing.
constexpr int32_t kMaxRadius = 1000000;

// Shrinks an x difference by a fixed-point factor, 1024 being 1.0, so that it can be combined with
// a y difference.
int32_t scaled(int64_t dx, int32_t factor) {
    return static_cast<int32_t>((dx * factor) >> 10);
}

uint64_t squared(int64_t dx, int64_t dy) {
    return static_cast<uint64_t>(dx * dx + dy * dy);
}

}  // namespace

// Several cells can name the same outside cell; dropping repeats keeps its elements from being
// visited twice. Row and column share one 32-bit key, so each has to fit in 16 bits.
void CellQuery::addExtra(uint32_t column, uint32_t row) {
    const uint32_t k = key(column, row);
    if (std::find(extraCells.begin(), extraCells.end(), k) == extraCells.end()) extraCells.push_back(k);
}

// The negative first column makes next() yield nothing, and the null grid makes the following
// queryRect see a change and fill the state afresh.
void CellQuery::reset() {
    firstColumn = lastColumn = firstRow = lastRow = -1;
    grid = nullptr;
    extraCells.clear();
}

// Yields the range row by row and then, if asked for, the extra cells. For columns 3 to 5 and rows
// 7 to 8, cursor 4 gives column 4 in row 8, and cursor 6 is the first extra.
bool CellQuery::next(uint32_t& column, uint32_t& row) {
    if (firstColumn < 0) return false;
    const uint64_t columns = static_cast<uint64_t>(lastColumn - firstColumn + 1);
    const uint64_t inRange = columns * static_cast<uint64_t>(lastRow - firstRow + 1);
    if (cursor_ < inRange) {
        column = static_cast<uint32_t>(firstColumn + cursor_ % columns);
        row = static_cast<uint32_t>(firstRow + cursor_ / columns);
        ++cursor_;
        return true;
    }
    if (!withExtras_ || cursor_ - inRange >= extraCells.size()) return false;
    const uint32_t k = extraCells[cursor_ - inRange];
    column = k & 0xFFFF;
    row = k >> 16;
    ++cursor_;
    return true;
}

// Places the reader on one cell through the grid's offset table. False covers cells beyond the
// grid as well as a damaged index, and callers simply skip such cells.
bool MapFile::queryGridCell(const GridDescriptor& grid, ElementReader& reader, uint32_t column, uint32_t row) const {
    if (column >= grid.columns || row >= grid.rows || !isOpen()) return false;
    if (grid.indexOffset >= fileSize()) return false;
    reader.reopen(file(), fileId(), grid.indexOffset);
    if (reader.readMbUint32() != kCellIndexMark) return false;
    reader.readMbUint32();
    // The alignment applies to the position in the file, not to the distance from the index start,
    // so the index offset is added before rounding.
    const uint64_t table = alignUp(uint64_t{grid.indexOffset} + reader.tell(), kCellTableAlignment);
    // Entries are four bytes each, row after row: with 10 columns, column 3 of row 2 is entry 23,
    // 92 bytes into the table. 64 bits keep the sum from wrapping before the size check.
    const uint64_t entry = table + 4 * (uint64_t{column} + uint64_t{grid.columns} * row);
    if (reader.failed() || entry + 4 > fileSize()) return false;
    // The reader was opened at the index, so its positions count from there.
    reader.seek(static_cast<uint32_t>(entry - grid.indexOffset));
    const uint32_t cellOffset = reader.readUint32();
    if (reader.failed()) return false;
    MapRect rect;
    rect.minX = static_cast<int32_t>(grid.minX + int64_t{column} * grid.cellWidth);
    rect.minY = static_cast<int32_t>(grid.minY + int64_t{row} * grid.cellHeight);
    rect.maxX = static_cast<int32_t>(rect.minX + int64_t{grid.cellWidth});
    rect.maxY = static_cast<int32_t>(rect.minY + int64_t{grid.cellHeight});
    return reader.placeOnCell(cellOffset, rect);
}

// Sets the state to the cells the rectangle covers and collects the extra cells. Null means the
// rectangle misses the grid, the grid has no cell size, or the query was cancelled. The overview
// grid is used only for a non-zero choice at a scale of 375 or more.
const GridDescriptor* MapFile::queryRect(CellQuery& state, const MapRect& r, int gridChoice, int scale,
                                         const std::atomic<bool>* cancel) const {
    const GridDescriptor* grid =
        gridChoice == 0 || scale < static_cast<int>(kScaleOfOverview) ? &detailGrid() : &overviewGrid();
    const bool changed = grid != state.grid;
    state.grid = grid;
    if (r.maxX < grid->minX || r.minX > grid->maxX || r.maxY < grid->minY || r.minY > grid->maxY) return nullptr;
    if (grid->cellWidth == 0 || grid->cellHeight == 0) return nullptr;
    auto cellIndex = [](int32_t v, int32_t min, uint32_t size) {
        return static_cast<int32_t>((int64_t{v} - min) / static_cast<int64_t>(size));
    };
    // A rectangle starting left of the grid gives a negative index, which is raised to the first
    // column.
    const int32_t firstColumn = std::max(0, cellIndex(r.minX, grid->minX, grid->cellWidth));
    const int32_t firstRow = std::max(0, cellIndex(r.minY, grid->minY, grid->cellHeight));
    const int32_t lastColumn =
        std::min(cellIndex(r.maxX, grid->minX, grid->cellWidth), static_cast<int32_t>(grid->columns));
    const int32_t lastRow = std::min(cellIndex(r.maxY, grid->minY, grid->cellHeight), static_cast<int32_t>(grid->rows));
    // Same grid and same cells as last time: the extras collected then still hold.
    if (!changed && firstColumn == state.firstColumn && lastColumn == state.lastColumn && firstRow == state.firstRow &&
        lastRow == state.lastRow)
        return grid;
    state.firstColumn = firstColumn;
    state.lastColumn = lastColumn;
    state.firstRow = firstRow;
    state.lastRow = lastRow;
    state.extraCells.clear();
    auto cancelled = [&] {
        if (!cancel || !cancel->load()) return false;
        // A cancelled walk leaves no half-filled state behind.
        state.reset();
        return true;
    };
    ElementReader reader(*this, MapReader::kNoBase);
    std::vector<std::pair<int32_t, int32_t>> neighbours;
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            if (cancelled()) return nullptr;
            // Also covers a last column or row equal to the grid's count, one past its last valid
            // index.
            if (!queryGridCell(*grid, reader, c, row)) continue;
            const uint32_t flags = reader.cellFlags;
            // A flag says that elements stored in the adjoining cell reach into this one. Only
            // cells outside the range are added: with columns 3 to 5, the flag on column 5 adds
            // column 6, while on column 4 it adds nothing.
            if ((flags & kCellFromRight) && c + 1 > lastColumn) state.addExtra(c + 1, row);
            // Without the test for c above 0, column -1 would turn into a huge unsigned number.
            if ((flags & kCellFromLeft) && c - 1 < firstColumn && c > 0) state.addExtra(c - 1, row);
            if ((flags & kCellFromNextRow) && row + 1 > lastRow) state.addExtra(c, row + 1);
            if ((flags & kCellFromPreviousRow) && row - 1 < firstRow && row > 0) state.addExtra(c, row - 1);
            if (!reader.readNeighbours(neighbours)) continue;
            // Neighbours are stored as distances from this cell, the row first.
            for (auto [dr, dc] : neighbours) {
                if (cancelled()) return nullptr;
                const int64_t nc = int64_t{c} + dc;
                const int64_t nr = int64_t{row} + dr;
                if (nc < 0 || nr < 0 || nc >= grid->columns || nr >= grid->rows) continue;
                // Cells inside the range are visited anyway and must not appear among the extras
                // too.
                if (nc >= firstColumn && nc <= lastColumn && nr >= firstRow && nr <= lastRow) continue;
                state.addExtra(static_cast<uint32_t>(nc), static_cast<uint32_t>(nr));
            }
        }
    }
    return grid;
}

// The nearest point of one element to (x, y); false for elements that have
// fewer than two points or cannot be read.
static bool nearestOnElement(ElementReader& reader, MapPoint origin, int32_t x, int32_t y, NearRoadHit& hit,
                             PointBuffer& points) {
    ElementHeader h;
    // Taken before the header is read, because reading moves the reader on.
    hit.offset = reader.fileOffset();
    if (!reader.readElementHeader(h)) return false;
    points.clear();
    if (!reader.readPoints(h.pointCount, origin, points) || points.size() < 2) return false;
    hit.firstNode = h.firstNode;
    hit.direction = h.direction;
    hit.firstPoint = points.front();
    hit.lastPoint = points.back();
    hit.query = {x, y};
    bool first = true;
    for (size_t i = 1; i < points.size(); ++i) {
        const MapPoint p = points[i - 1];
        const MapPoint q = points[i];
        const int32_t f = latitudeCosFactor(p.y);
        // x differences are scaled by the factor at the segment's start, so dot products and
        // distances use the same measure on both axes.
        const int64_t sx = scaled(int64_t{q.x} - p.x, f), sy = int64_t{q.y} - p.y;
        const int64_t rx = scaled(int64_t{x} - p.x, f), ry = int64_t{y} - p.y;
        const int64_t dot = sx * rx + sy * ry;
        const int64_t squaredLength = sx * sx + sy * sy;
        MapPoint nearest;
        uint64_t d2 = 0;
        // A segment of zero length has a dot product of 0 and ends here, which keeps the division
        // further down from dividing by zero.
        if (dot <= 0) {
            nearest = p;
            d2 = squared(rx, ry);
        } else if (dot >= squaredLength) {
            nearest = q;
            d2 = squared(scaled(int64_t{x} - q.x, latitudeCosFactor(q.y)), int64_t{y} - q.y);
        } else {
            // Share of the segment in 4096ths. For sx 100, sy 0 and a point 25 along, dot is 2500
            // and the squared length 10000, so t is 1024 and the scaled step 25; with f at 512
            // that is 50 in map x.
            const int64_t t = (dot << 12) / squaredLength;
            nearest.x = static_cast<int32_t>(p.x + (((sx * t) >> 12) << 10) / f);
            nearest.y = static_cast<int32_t>(p.y + ((sy * t) >> 12));
            // A result less than two units from the segment's end is moved onto the end point
            // itself.
            if (squared(scaled(int64_t{q.x} - nearest.x, f), int64_t{q.y} - nearest.y) < 4) nearest = q;
            d2 = squared(scaled(int64_t{x} - nearest.x, f), int64_t{y} - nearest.y);
        }
        // A strict comparison keeps the earlier segment on ties, as happens when a shared vertex
        // is the nearest point.
        if (first || d2 < hit.squaredDistance) {
            first = false;
            hit.squaredDistance = d2;
            hit.nearest = nearest;
            hit.segmentVector = {static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
            // Index of the segment's end point, so the first segment is 1.
            hit.segmentIndex = static_cast<uint32_t>(i);
        }
    }
    // The map and road class are left for the caller to fill in.
    hit.map = nullptr;
    return true;
}

// Adds hits after the first count entries and returns the new count, so one array can gather hits
// from several calls. Once full it keeps the nearest ones, in no particular order. Bad arguments
// and cancelling both return count unchanged.
int MapFile::queryElementsNear(int32_t x, int32_t y, int32_t radius, NearRoadHit* results, int capacity,
                               int count) const {
    if (!isOpen() || radius < 0 || radius > kMaxRadius || !isWorldPoint({x, y})) return count;
    CellQuery state;
    MapRect rect;
    // Computed in 64 bits and clamped, since a point near the edge of the number range would
    // overflow.
    rect.minX = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{x} - radius));
    rect.minY = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{y} - radius));
    rect.maxX = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{x} + radius));
    rect.maxY = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{y} + radius));
    const GridDescriptor* grid = queryRect(state, rect, 0, 0, &cancelQuery);
    if (!grid) return count;
    const uint64_t limit = static_cast<uint64_t>(int64_t{radius} * radius);
    const MapPoint origin = elementOrigin();
    ElementReader reader(*this, MapReader::kNoBase);
    ElementReader element(*this, MapReader::kNoBase);
    PointBuffer points;
    uint32_t column = 0, row = 0;
    // The extra cells are included, because an element near the point may be stored in a cell
    // outside the rectangle.
    state.restart(true);
    while (state.next(column, row)) {
        if (!queryGridCell(*grid, reader, column, row)) continue;
        for (int roadClass = 9; roadClass >= 0; --roadClass) {
            if (!reader.findEntry(roadEntryKind(static_cast<uint32_t>(roadClass)))) continue;
            // entryEnd counts from the reader's base; the walk below compares file offsets.
            const uint32_t end = reader.base() + reader.entryEnd;
            uint32_t at = reader.fileOffset();
            while (at < end) {
                element.reopen(file(), fileId(), at);
                NearRoadHit hit;
                const bool read = nearestOnElement(element, origin, x, y, hit, points);
                // A record that cannot be read ends its entry: nothing after
                // it can be found.
                if (!element.inside()) break;
                // Records lie one behind another, so the next starts where reading stopped. This
                // has to come before the skip, or a rejected element would be read again forever.
                at = element.fileOffset();
                if (!read || hit.squaredDistance > limit) continue;
                hit.map = this;
                hit.roadClass = static_cast<uint8_t>(roadClass);
                if (count < capacity) {
                    results[count++] = hit;
                    continue;
                }
                // The array is full: the farthest hit gives way if the new one is nearer. The
                // count test covers a capacity of zero.
                int farthest = 0;
                for (int i = 1; i < count; ++i)
                    if (results[i].squaredDistance > results[farthest].squaredDistance) farthest = i;
                if (count > 0 && hit.squaredDistance < results[farthest].squaredDistance) results[farthest] = hit;
            }
        }
    }
    return count;
}

// Returns the node at the point, or -1, which the 64-bit result keeps apart from any 32-bit node
// number. A highestClass of 255 lifts the class limit, and a single hit is accepted whatever its
// class. The first fitting hit wins, not necessarily the nearest.
int64_t MapFile::findNodeAt(int32_t x, int32_t y, RoadGraphSection& graph, int highestClass) const {
    NearRoadHit hits[4];
    const int count = queryElementsNear(x, y, kNodeTolerance, hits, 4, 0);
    const RoadAttributes* attributes = graph.attributes();
    LinkList links;
    auto near = [&](MapPoint p) {
        return std::abs(int64_t{x} - p.x) < kNodeTolerance && std::abs(int64_t{y} - p.y) < kNodeTolerance;
    };
    // Finds the link of the hit's element among those of its first node. The pointer leads into
    // links, which the next call fills again, so it must be used before then.
    auto linkOf = [&](const NearRoadHit& hit) -> const LinkEntry* {
        if (!graph.readNode(hit.firstNode, links)) return nullptr;
        const int i = links.indexOfSegment(hit.offset);
        return i < 0 ? nullptr : &links.links[i];
    };
    for (int i = 0; i < count; ++i) {
        const NearRoadHit& hit = hits[i];
        if (near(hit.firstPoint)) {
            if (highestClass == 255 || count == 1) return hit.firstNode;
            const LinkEntry* link = linkOf(hit);
            if (link && static_cast<int>(attributes->classCode(link->link)) <= highestClass) return hit.firstNode;
        } else if (near(hit.lastPoint)) {
            // A hit only carries its first node, so the node at the other end comes from the link,
            // and without a link the hit is of no use.
            const LinkEntry* link = linkOf(hit);
            if (!link) continue;
            if (highestClass == 255 || count < 2 || static_cast<int>(attributes->classCode(link->link)) <= highestClass)
                return link->farNode;
        }
    }
    return -1;
}

}  // namespace korvel
