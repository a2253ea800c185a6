// What the motion model needs of the maps: the road pieces near a fix, the
// points of a road element and the road's speed limit and tunnel attribute.
// The map view answers it on the device; tests give small road sets.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/MapPoint.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {

struct RoadInfo {
    int32_t speedLimitKmh = 0;  // 0 when the road has none
    bool tunnel = false;
};

class MotionRoads {
public:
    virtual ~MotionRoads() = default;

    // Up to `capacity` road pieces within `radius` world units of `at`.
    virtual int findNear(MapPoint at, int32_t radius, RoadPick* out, int capacity) const = 0;
    // The largest search radius (metres) of the maps around a position.
    virtual int32_t fallbackRadiusMetres(MapPoint /*at*/) const { return 2000; }
    // The element's points in file order; false when they cannot be read.
    virtual bool elementPoints(const RoadPick& pick, std::vector<MapPoint>& points) const = 0;
    virtual RoadInfo roadInfo(const RoadPick& pick) const = 0;
};

}  // namespace korvel
