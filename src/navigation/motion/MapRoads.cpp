#include "navigation/motion/MapRoads.h"

#include <algorithm>

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel {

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
    std::sort(out, out + count, [](const RoadPick& a, const RoadPick& b) { return a.hit.distance2 < b.hit.distance2; });
    return count;
}

bool MapRoads::elementPoints(const RoadPick& pick, std::vector<MapPoint>& points) const {
    if (!pick.valid()) return false;
    points.clear();
    pick.entry->mapFile->readElementPolyline(pick.hit.offset, points);
    return points.size() >= 2;
}

}  // namespace korvel
