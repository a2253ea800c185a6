// One stop of an itinerary: where it lies on the roads, the favourite it
// came from, and when it was started and reached.
#pragma once

#include <cstdint>
#include <string>

#include "navigation/routing/RouteEndpoint.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {

struct Waypoint : RouteEndpoint {
    // A time that marks a waypoint visited without telling when.
    static constexpr uint32_t kVisitedMark = 1;

    // The favourite's id.
    uint32_t waypointId = 0;
    // Seconds on the database clock; 0 not yet.
    uint32_t startTime = 0;
    uint32_t endTime = 0;

    // From a road pick: the road position, the picked place and the road.
    static Waypoint fromPick(const RoadPick& pick, std::string name);
    bool visited() const { return startTime != 0 && endTime != 0; }
    void markVisited(uint32_t time) { startTime = endTime = time; }
    // Where the waypoint counts: the place itself in adventure mode (which
    // follows no roads), else its road position.
    MapPoint point(bool adventure) const { return adventure ? position : roadPosition; }
};

}  // namespace korvel
