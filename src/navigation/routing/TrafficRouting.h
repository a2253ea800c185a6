// What traffic control needs of the route finder it changes the costs of:
// whether a computation runs, the costs and alternative the next one
// honours, the current route under its lock, the computations traffic
// starts, and the place where it attaches its own hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "geometry/MapPoint.h"

namespace korvel {

class Route;
class RouteCostOverrides;
class RouteTraffic;
struct RoadPick;
struct RouteEventRecord;
struct RouteSegment;

class TrafficRouting {
public:
    virtual ~TrafficRouting() = default;

    // A computation is waiting, running or being handed back.
    virtual bool computing() const = 0;
    // Cancels the computation under way and waits until it stopped; false
    // when it did not stop in time.
    virtual bool stopComputation() = 0;
    // A re-route waits for its turn.
    virtual bool rerouting() const = 0;
    // What the next computation honours (none: the map's own costs).
    virtual void setCostOverrides(const RouteCostOverrides* overrides) = 0;
    // How many earlier meeting points the next computation skips.
    virtual uint32_t alternative() const = 0;
    virtual void setAlternative(uint32_t index) = 0;

    // The nearest road within `radius` world units of a position.
    virtual RoadPick nearestRoad(MapPoint position, int32_t radius) const = 0;
    // Seconds since 1970 on the database clock.
    virtual uint32_t clockSeconds() const = 0;

    // The published route, the lock under which traffic marks it, and the
    // segment the guidance is on.
    virtual std::recursive_mutex& routeLock() const = 0;
    virtual std::shared_ptr<const Route> currentRoute() const = 0;
    virtual const RouteSegment* guidedSegment() const = 0;
    virtual void notifyListeners(const RouteEventRecord& record) = 0;

    // Drops the route and computes a new one from the vehicle's position;
    // false when there is no position to start from.
    virtual bool recomputeFromPosition() = 0;
    // Re-routes around the road blocks ahead; a long block rejoins the old
    // route far ahead.
    virtual void rerouteAroundBlock(bool longBlock) = 0;

    // The traffic that the finder tells what happens to its route (none:
    // it goes).
    virtual void attachTraffic(RouteTraffic* traffic) = 0;
};

}  // namespace korvel
