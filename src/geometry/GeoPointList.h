// A list of positions that grows at both ends, the result type of the route
// geometry operations (maneuver geometry, geometry along a route).
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "geometry/MapPoint.h"

namespace korvel {

class GeoPointList {
public:
    void pushBack(MapPoint p) { points_.push_back(p); }
    void pushFront(MapPoint p) { points_.push_front(p); }
    // Moves every position of `other` to the end of this list and destroys
    // the other list (the pointer becomes null).
    void appendList(std::unique_ptr<GeoPointList>& other) {
        if (other) points_.splice(points_.end(), other->points_);
        other.reset();
    }

    uint32_t count() const { return static_cast<uint32_t>(points_.size()); }
    bool empty() const { return points_.empty(); }
    const std::list<MapPoint>& points() const { return points_; }

private:
    std::list<MapPoint> points_;
};

}  // namespace korvel
