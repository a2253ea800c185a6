// What the motion model needs of the maps: the road pieces near a fix, the
// points of a road element, the road's speed limit and tunnel attribute and
// the roads met at a junction.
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

// A road element leaving the node at the end of another one.
struct Branch {
    // The element; its firstNode is the node at its first point.
    RoadPick pick;
    // Its points run away from the node in file order.
    bool forward = true;
    // Over its first 20 m from the node, scaled to 4096.
    MapPoint direction{0, 0};
    // Cars may leave the node along it (traffic direction 1 or 3 from there).
    bool carsMayLeave = true;
};

class MotionRoads {
public:
    virtual ~MotionRoads() = default;

    // Up to `capacity` road pieces within `radius` world units of `at`.
    virtual int findNear(MapPoint at, int32_t radius, RoadPick* out, int capacity) const = 0;
    // The element's points in file order; false when they cannot be read.
    virtual bool elementPoints(const RoadPick& pick, std::vector<MapPoint>& points) const = 0;
    virtual RoadInfo roadInfo(const RoadPick& pick) const = 0;
    // The other elements at the node where `element` ends: at its last point
    // when `atLastPoint`, else at its first.
    virtual void branchesAt(const RoadPick& /*element*/, bool /*atLastPoint*/, std::vector<Branch>& out) const {
        out.clear();
    }
    // The two elements belong to the same named street.
    virtual bool sameStreetName(const RoadPick& /*a*/, const RoadPick& /*b*/) const { return false; }
};

}  // namespace korvel
