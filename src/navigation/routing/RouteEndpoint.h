// Origin or destination of a route request: where the route starts or ends
// on the road, the place itself, and the road link and routing node it lies
// on.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/MapPoint.h"

namespace korvel {

class MapEntry;
struct NearRoadHit;

struct RouteEndpoint {
    // The point on the road where the route starts or ends.
    MapPoint roadPosition;
    // The place itself, which may lie off the road.
    MapPoint position;
    // Direction of the matched road piece at the road position.
    MapPoint roadDirection{0, 0};
    std::string name;
    // The road element the road position lies on (31 bits).
    uint32_t linkId = 0;
    // The routing node at one end of that link, where its links are read.
    uint32_t nodeId = 0;
    const MapEntry* mapEntry = nullptr;

    // Fills the endpoint from a nearest-road result; the place is unset.
    void setFromPick(const NearRoadHit& pick, const MapEntry* entry, std::string endpointName);
    bool isSet() const { return mapEntry != nullptr; }
    // The place when it has one, else the road position.
    MapPoint place() const { return position.x != kUnsetCoordinate ? position : roadPosition; }
};

}  // namespace korvel
