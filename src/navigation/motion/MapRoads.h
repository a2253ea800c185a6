// The motion model's roads read from the open maps: the nearest road pieces
// of every usable map and the points of their elements.
#pragma once

#include "navigation/motion/MotionRoads.h"

namespace korvel {

class MapRegistry;

class MapRoads : public MotionRoads {
public:
    explicit MapRoads(const MapRegistry& registry) : registry_(registry) {}

    int findNear(MapPoint at, int32_t radius, RoadPick* out, int capacity) const override;
    bool elementPoints(const RoadPick& pick, std::vector<MapPoint>& points) const override;
    // The speed limit and tunnel attribute of the routing link of the
    // element, read at the element's first node.
    RoadInfo roadInfo(const RoadPick& pick) const override;
    void branchesAt(const RoadPick& element, bool atLastPoint, std::vector<Branch>& out) const override;
    bool sameStreetName(const RoadPick& a, const RoadPick& b) const override;

private:
    const MapRegistry& registry_;
};

}  // namespace korvel
