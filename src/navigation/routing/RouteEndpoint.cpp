/*
 * Turns a nearest-road hit into a route endpoint, keeping the low 31 bits of its offset as the
 * link id.
 */
#include "navigation/routing/RouteEndpoint.h"

#include "mapdata/CellQuery.h"

namespace korvel {

void RouteEndpoint::setFromPick(const NearRoadHit& pick, const MapEntry* entry, std::string endpointName) {
    roadPosition = pick.nearest;
    position = MapPoint{};
    roadDirection = pick.segmentVector;
    linkId = pick.offset & 0x7FFFFFFF;
    nodeId = pick.firstNode;
    mapEntry = entry;
    name = std::move(endpointName);
}

}  // namespace korvel
