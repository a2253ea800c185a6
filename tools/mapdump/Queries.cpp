/*
 * Reads one option and its text into a Query, then answers it from an open map with lines on
 * stdout. parseQuery needs no map; runQuery picks the answer by the option text and reads the
 * positions or numbers that parseQuery stored, so it must get a query that parseQuery accepted.
 * The rectangle and cell answers share one walk over the road elements of a detail grid cell, and
 * the offsets found there also lead to the names.
 */
#include "Queries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "common/WholeNumber.h"
#include "geometry/WorldUnits.h"
#include "mapdata/AttributeAccessor.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel::mapdump {

namespace {

// A negative result from decodeName becomes "?", so one unreadable name does not stop a listing.
std::string nameOf(const MapFile& map, uint32_t offset) {
    std::string name;
    if (map.decodeName(offset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, true) < 0) return "?";
    return name;
}

// Calls visit(offset, class, points) for every road element of a cell.
template <typename Visit>
void forEachRoad(const MapFile& map, uint32_t column, uint32_t row, Visit visit) {
    ElementReader cell(map, MapReader::kNoBase);
    // A second reader decodes the elements, so the cell reader keeps its own place for the next
    // findEntry.
    ElementReader element(map, MapReader::kNoBase);
    if (!map.queryGridCell(map.detailGrid(), cell, column, row)) return;
    const MapPoint origin = map.elementOrigin();
    for (uint32_t roadClass = 0; roadClass < 10; ++roadClass) {
        if (!cell.findEntry(roadEntryKind(roadClass))) continue;
        // entryEnd counts from the cell's base; adding the base makes it a file offset that can be
        // compared with `at`.
        const uint32_t end = cell.base() + cell.entryEnd;
        uint32_t at = cell.fileOffset();
        while (at < end) {
            element.reopen(map.file(), map.fileId(), at);
            ElementHeader h;
            PointBuffer points;
            if (!element.readElementHeader(h) || !element.readPoints(h.pointCount, origin, points)) {
                std::printf("element %u unreadable: %s\n", at, element.lastError().c_str());
                // The next element starts where this one ends, so after a failed read the rest of
                // this class cannot be located. The loop goes on with the next class, which
                // findEntry looks up by itself.
                break;
            }
            visit(at, roadClass, points);
            at = element.fileOffset();
        }
    }
}

bool printNearest(const MapFile& map, const tools::ToolPosition& position) {
    const int32_t x = position.point().x;
    const int32_t y = position.point().y;
    NearRoadHit hits[4];
    // The search runs while this is zero. The radius doubles from 540 through 1080 and so on to
    // 69120 units, eight tries at most, and the first radius with a hit ends it.
    int count = 0;
    // Widen the search from about 100 m to about 20 km.
    for (int32_t radius = 540; radius <= 110000 && count == 0; radius *= 2)
        count = map.queryElementsNear(x, y, radius, hits, 4, 0);
    // Finding no road is a valid answer, not a failure, so the queries after it still run.
    if (count == 0) {
        std::printf("nearest none\n");
        return true;
    }
    // The hits are not taken to be in order of distance. Squared distances rank them the same way,
    // so the root is needed only for the printed one.
    const NearRoadHit* best = &hits[0];
    for (int i = 1; i < count; ++i)
        if (hits[i].squaredDistance < best->squaredDistance) best = &hits[i];
    const double metres = std::sqrt(static_cast<double>(best->squaredDistance)) * kMetresPerUnit;
    std::printf("nearest \"%s\" %.0f m\n", nameOf(map, best->offset).c_str(), metres);
    std::printf("element %u class %u\n", best->offset, best->roadClass);
    return true;
}

bool printRect(const MapFile& map, const tools::ToolPosition& a, const tools::ToolPosition& b) {
    const int32_t x1 = a.point().x, y1 = a.point().y;
    const int32_t x2 = b.point().x, y2 = b.point().y;
    // The two corners may come in either order; the smaller and larger coordinates make the
    // rectangle.
    const MapRect rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    CellQuery state;
    if (!map.queryRect(state, rect, 0, 0, nullptr)) {
        std::printf("elements 0\n");
        return true;
    }
    // Offsets already printed: an element met again in a later cell is neither printed nor counted
    // twice.
    std::set<uint32_t> seen;
    uint32_t column = 0, row = 0, found = 0;
    state.restart(true);
    while (state.next(column, row)) {
        forEachRoad(map, column, row, [&](uint32_t offset, uint32_t roadClass, const PointBuffer& points) {
            // An element counts when at least one of its points lies in the rectangle or on its
            // edge. One that merely crosses it between two outside points is left out.
            bool inside = false;
            for (MapPoint p : points)
                inside = inside || (p.x >= rect.minX && p.x <= rect.maxX && p.y >= rect.minY && p.y <= rect.maxY);
            if (!inside || !seen.insert(offset).second) return;
            ++found;
            std::printf("element %u class %u points %zu \"%s\"\n", offset, roadClass, points.size(),
                        nameOf(map, offset).c_str());
        });
    }
    std::printf("elements %u\n", found);
    return true;
}

bool printNode(const MapFile& map, uint32_t n) {
    MapRoadGraph road;
    std::string error;
    if (!openRoadGraph(map, road, error)) {
        std::fprintf(stderr, "mapdump: %s\n", error.c_str());
        return false;
    }
    // Borrowed from `road`, which owns the graph and must stay in scope while the node is read.
    RoadGraphSection* graph = road.graph.get();
    LinkList node;
    if (!graph->readNode(n, node)) {
        std::fprintf(stderr, "mapdump: %s\n", graph->lastError().c_str());
        return false;
    }
    const uint32_t first = node.links[0].link.linkId;
    PointBuffer points;
    map.readElementPolyline(first & 0x7FFFFFFF, points);
    // The node's position comes from its first link. The top bit of a link id marks an element
    // followed backward, the other 31 bits are its offset: 0x80001234 is element 0x1234 backward,
    // so the node lies at its last point.
    const MapPoint at = points.empty() ? MapPoint{} : (first & 0x80000000u ? points.back() : points.front());
    std::printf("node %u at %.6f,%.6f extra %u links %u\n", n, unitsToDegrees(at.y), unitsToDegrees(at.x),
                node.extraByte, node.count);
    const RoadAttributes& a = *road.codec.attributes;
    for (int i = 0; i < node.count; ++i) {
        const LinkRecord& link = node.links[i].link;
        std::printf("link %d to %u element %u %s class %u speed %u kind %u \"%s\"\n", i, node.links[i].farNode,
                    link.linkId & 0x7FFFFFFF, link.linkId & 0x80000000u ? "backward" : "forward", a.classCode(link),
                    a.speedLimitIndex(link), a.linkKind(link), nameOf(map, link.linkId & 0x7FFFFFFF).c_str());
    }
    return true;
}

bool printCell(const MapFile& map, uint32_t column, uint32_t row) {
    ElementReader cell(map, MapReader::kNoBase);
    if (!map.queryGridCell(map.detailGrid(), cell, column, row)) {
        std::fprintf(stderr, "mapdump: no cell %u,%u in the detail grid\n", column, row);
        return false;
    }
    std::printf("cell %u,%u x %d..%d y %d..%d flags 0x%X\n", column, row, cell.rect.minX, cell.rect.maxX,
                cell.rect.minY, cell.rect.maxY, cell.cellFlags);
    std::vector<std::pair<int32_t, int32_t>> neighbours;
    cell.readNeighbours(neighbours);
    for (auto [dr, dc] : neighbours) std::printf("neighbour rows %+d columns %+d\n", dr, dc);
    cell.seek(cell.entryStart);
    while (true) {
        const uint32_t kind = cell.readMbUint32();
        // An entry kind whose low four bits are zero ends the list: 16 stops it, 17 does not.
        // Checking inside() after each number keeps one read beyond the cell from being printed.
        if (!cell.inside() || (kind & 15) == 0) break;
        const uint32_t length = cell.readMbUint32();
        if (!cell.inside()) break;
        std::printf("entry kind %u length %u\n", kind, length);
        // The length covers only what follows the two numbers, so skipping it lands on the next
        // entry's kind.
        cell.skip(length);
    }
    forEachRoad(map, column, row, [&](uint32_t offset, uint32_t roadClass, const PointBuffer& points) {
        std::printf("element %u class %u points %zu \"%s\"\n", offset, roadClass, points.size(),
                    nameOf(map, offset).c_str());
    });
    return true;
}

}  // namespace

bool parseQuery(const std::string& option, const std::string& value, Query& query, std::string& error) {
    query.option = option;
    if (option == "--near" || option == "--rect") {
        if (tools::parseToolPositions(value, option == "--near" ? 1 : 2, query.positions, error)) return true;
        error = option + " " + error;
        return false;
    }
    if (option == "--node") {
        // The limit itself is accepted: 16777215 passes, 16777216 does not.
        if (tools::parseWholeNumber(value, query.numbers[0]) && query.numbers[0] <= kMaxNode) return true;
        error = "--node " + value + ": not a node number (0 to " + std::to_string(kMaxNode) + ")";
        return false;
    }
    if (option == "--cell") {
        // Column and row are not held against a grid here, since its size depends on the map;
        // printCell reports a cell the map does not have.
        if (tools::parseWholeNumberPair(value, ',', query.numbers[0], query.numbers[1])) return true;
        error = "--cell " + value + ": not a cell (COL,ROW, two whole numbers)";
        return false;
    }
    error = "unknown option " + option;
    return false;
}

bool runQuery(const MapFile& map, const Query& query) {
    if (query.option == "--near") return printNearest(map, query.positions[0]);
    if (query.option == "--rect") return printRect(map, query.positions[0], query.positions[1]);
    if (query.option == "--node") return printNode(map, query.numbers[0]);
    // Any option other than the three above ends here, which is right only because parseQuery has
    // turned unknown ones away.
    return printCell(map, query.numbers[0], query.numbers[1]);
}

}  // namespace korvel::mapdump
