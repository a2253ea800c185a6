// The matched position: where the motion model places the vehicle at a
// frame, on a road of the map (with the road and the route segment it lies
// on) or free of the roads, with the heading and speed it moves at. The map
// view and guidance show and follow this, not the raw GPS reading.
#pragma once

#include <cstdint>

#include "geometry/MapPoint.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {

struct RouteSegment;

struct MatchRecord {
    enum State : int32_t { kNone = 0, kOnRoad = 2, kFree = 3 };
    int32_t state = kNone;
    MapPoint position;
    MapPoint direction{0, 4096};  // scaled to 4096
    RoadPick candidate;
    const RouteSegment* routeSegment = nullptr;
    int32_t speedLimitKmh = 0;
    uint32_t speedKmh = 0;
    float heading = 0;
    bool tunnel = false;

    // The vehicle has a place (state kNone: none yet, or lost).
    bool placed() const { return state != kNone; }
};

}  // namespace korvel
