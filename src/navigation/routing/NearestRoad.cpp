/*
 * Asks the usable maps for a road near a position in growing rounds and answers the nearest hit of
 * the first round that finds one.
 */
#include "navigation/routing/NearestRoad.h"

#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel {

RoadPick findNearestRoad(const MapRegistry& registry, MapPoint position, uint32_t maxMetres) {
    return findRoadWithin(registry, position, static_cast<int32_t>(maxMetres / kMetresPerUnit));
}

RoadPick findRoadWithin(const MapRegistry& registry, MapPoint position, int32_t maxUnits) {
    RoadPick best;
    // The last round is clamped to the limit: for 2000 units the radii are 540, 1080 and 2000. The
    // 64-bit radius can double past an int32_t limit without overflowing.
    for (int64_t radius = 540; maxUnits > 0 && !best.valid(); radius *= 2) {
        const auto r = static_cast<int32_t>(std::min<int64_t>(radius, maxUnits));
        for (int i = 0; i < registry.count(); ++i) {
            const MapEntry* entry = registry.entry(i);
            if (!entry || !RoutingMaps::isUsable(*entry)) continue;
            NearRoadHit hit;
            if (entry->mapFile->queryElementsNear(position.x, position.y, r, &hit, 1, 0) == 0) continue;
            if (!best.valid() || hit.squaredDistance < best.hit.squaredDistance) best = RoadPick{hit, entry};
        }
        if (radius >= maxUnits) break;
    }
    return best;
}

}  // namespace korvel
