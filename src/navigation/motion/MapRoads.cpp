/*
 * Answers the motion model's road questions from the maps in the registry. Positions are searched
 * in the usable maps, while points, attributes, branches and names are read back through the map
 * entry that a pick carries, so a pick holds good while its entry stays open. Attributes and
 * branches go through the routing graph: an element leads to its first node, the node to its
 * links, and the link to speed, tunnel and access data. What cannot be read yields an empty or
 * default answer, not an error.
 */
#include "navigation/motion/MapRoads.h"

#include <algorithm>
#include <cmath>

#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel {

// Fills out, which must hold capacity picks, and returns how many were written. The maps share the
// capacity in registry order: with room for 10 and 4 hits from the first map, the next one may add
// 6.
int MapRoads::findNear(MapPoint at, int32_t radius, RoadPick* out, int capacity) const {
    std::vector<NearRoadHit> hits(static_cast<size_t>(capacity));
    int count = 0;
    for (int i = 0; i < registry_.count() && count < capacity; ++i) {
        const MapEntry* entry = registry_.entry(i);
        if (!entry || !RoutingMaps::isUsable(*entry)) continue;
        const int found =
            entry->mapFile->queryElementsNear(at.x, at.y, radius, hits.data() + count, capacity - count, 0);
        for (int k = count; k < count + found; ++k) out[k] = RoadPick{hits[static_cast<size_t>(k)], entry};
        count += found;
    }
    // Nearest first, so that ties keep the nearer piece.
    std::sort(out, out + count,
              [](const RoadPick& a, const RoadPick& b) { return a.hit.squaredDistance < b.hit.squaredDistance; });
    return count;
}

bool MapRoads::elementPoints(const RoadPick& pick, std::vector<MapPoint>& points) const {
    // An invalid pick leaves points untouched; otherwise the old content is dropped. Fewer than
    // two points make no piece to walk on, hence the false result.
    if (!pick.valid()) return false;
    points.clear();
    pick.entry->mapFile->readElementPolyline(pick.hit.offset, points);
    return points.size() >= 2;
}

namespace {

constexpr float kBranchDirectionUnits = 20.0f * 5.399568f;  // 20 m

// The routing node `node` of the element's map and the link of the element
// there; -1 when either cannot be read.
int linkAt(const MapEntry& entry, uint32_t node, uint32_t offset, LinkList& links) {
    if (!entry.routeGraph || !entry.roadAttributes || node >= entry.routeGraph->nodeCount() ||
        !entry.routeGraph->readNode(node, links))
        return -1;
    // The top bit is no part of the element's offset and is masked off wherever offsets are
    // compared here.
    return links.indexOfSegment(offset & 0x7FFFFFFF);
}

// The way the element leaves its end at `from` over its first 20 m.
MapPoint leavingDirection(const std::vector<MapPoint>& points, bool forward) {
    const MapPoint start = forward ? points.front() : points.back();
    MapPoint end = start;
    const int64_t factor = latitudeCosFactor(start.y);
    // The first point at least 20 m (about 108 units) from the start sets the direction, so that a
    // short kink at the junction does not. A shorter element is measured to its far end.
    for (size_t i = 1; i < points.size(); ++i) {
        end = forward ? points[i] : points[points.size() - 1 - i];
        const float dx = static_cast<float>(((int64_t{end.x} - start.x) * factor) >> 10);
        const float dy = static_cast<float>(int64_t{end.y} - start.y);
        if (std::hypot(dx, dy) >= kBranchDirectionUnits) break;
    }
    const float dx = static_cast<float>(((int64_t{end.x} - start.x) * factor) >> 10);
    const float dy = static_cast<float>(int64_t{end.y} - start.y);
    const float len = std::hypot(dx, dy);
    // An element that ends where it starts has no direction; {0, 0} gives a dot product of 0 with
    // any other.
    if (len == 0) return {0, 0};
    return {static_cast<int32_t>(std::lround(dx * 4096.0f / len)),
            static_cast<int32_t>(std::lround(dy * 4096.0f / len))};
}

}  // namespace

RoadInfo MapRoads::roadInfo(const RoadPick& pick) const {
    RoadInfo info;
    if (!pick.valid()) return info;
    const MapEntry& entry = *pick.entry;
    LinkList links;
    const int index = linkAt(entry, entry.mapFile->readElementStartNode(pick.hit.offset), pick.hit.offset, links);
    if (index < 0) return info;
    const LinkRecord& link = links.links[static_cast<size_t>(index)].link;
    const std::vector<uint8_t>& speeds = entry.routeGraph->block();
    const uint32_t slot = entry.roadAttributes->speedLimitIndex(link);
    // A slot beyond the table leaves the limit at its default.
    if (slot < speeds.size()) {
        info.speedLimitKmh = speeds[slot];
        // Miles become whole km/h, rounded: 50 mph gives 80.5, cut to 80.
        if (entry.mapFile->speedsInMph()) info.speedLimitKmh = static_cast<int32_t>(speeds[slot] * 1.6f + 0.5f);
    }
    info.tunnel = entry.roadAttributes->bitB(link);
    return info;
}

void MapRoads::branchesAt(const RoadPick& element, bool atLastPoint, std::vector<Branch>& out) const {
    out.clear();
    if (!element.valid()) return;
    const MapEntry& entry = *element.entry;
    const MapFile& map = *entry.mapFile;
    const uint32_t first = map.readElementStartNode(element.hit.offset);
    LinkList links;
    const int own = linkAt(entry, first, element.hit.offset, links);
    if (own < 0) return;
    // The far node is known from the element's link at its first node, so that node is read first
    // even for the last point. The next call refills links with the far node's links, which is why
    // the node is taken out beforehand.
    const uint32_t node = atLastPoint ? links.links[static_cast<size_t>(own)].farNode : first;
    if (atLastPoint && linkAt(entry, node, element.hit.offset, links) < 0) return;
    std::vector<MapPoint> points;
    for (int c = 0; c < links.count; ++c) {
        const LinkRecord& link = links.links[static_cast<size_t>(c)].link;
        const uint32_t offset = link.linkId & 0x7FFFFFFF;
        if (offset == (element.hit.offset & 0x7FFFFFFF)) continue;
        points.clear();
        if (map.readElementPolyline(offset, points) == MapFile::kBadElement || points.size() < 2) continue;
        Branch b;
        b.pick.entry = &entry;
        b.pick.hit.offset = offset;
        b.pick.hit.map = &map;
        b.pick.hit.firstNode = map.readElementStartNode(offset);
        // An element that starts at this node is left in point order, any other against it. The
        // piece beside the node follows from that: with 5 points it is piece 1 going forward and
        // piece 4 going back.
        b.forward = b.pick.hit.firstNode == node;
        b.pick.hit.nearest = b.forward ? points.front() : points.back();
        b.pick.hit.firstPoint = points.front();
        b.pick.hit.lastPoint = points.back();
        b.pick.hit.segmentIndex = b.forward ? 1 : static_cast<uint32_t>(points.size() - 1);
        b.direction = leavingDirection(points, b.forward);
        b.carsMayLeave = (entry.roadAttributes->accessCode(link) & 1) != 0;
        out.push_back(b);
    }
}

bool MapRoads::sameStreetName(const RoadPick& a, const RoadPick& b) const {
    if (!a.valid() || !b.valid()) return false;
    // The namespace is needed, since the bare name would find this member and not the free
    // function. The two picks may lie in different maps.
    return korvel::sameStreetName(a.entry->mapFile.get(), a.hit.offset & 0x7FFFFFFF, b.entry->mapFile.get(),
                                  b.hit.offset & 0x7FFFFFFF);
}

}  // namespace korvel
