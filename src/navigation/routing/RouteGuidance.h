// The guidance that follows the route finder's route: the route monitor
// implements it; tools and tests give their own. The finder only reads it
// (where the vehicle is on the route); the session's route follower drives
// it, on the finder's route events and at each step.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/MapPoint.h"
#include "navigation/routing/VehicleOnRoute.h"

namespace korvel {

class Route;
class RouteFinder;
struct RouteSegment;

class RouteGuidance {
public:
    virtual ~RouteGuidance() = default;

    virtual void startGuidance(const Route& route) = 0;
    virtual void simulateRoute(const Route& route) = 0;
    virtual void startSimulation() = 0;
    virtual void stopGuidance() = 0;
    virtual void startDirectGuidance(MapPoint start, MapPoint destination) = 0;
    virtual void simulateDirect(MapPoint start, MapPoint destination) = 0;
    // Hands the guidance record to the screen again, as changed: what a
    // simulation waiting to start shows before its first step.
    virtual void refreshGuidanceInfo() = 0;
    virtual MapPoint directDestination() const = 0;
    virtual void update(uint32_t elapsedMs) = 0;
    virtual uint8_t stateFlags() const = 0;
    virtual uint8_t savedStateFlags() const = 0;
    virtual void setSavedStateFlags(uint8_t flags) = 0;
    // The segment under the vehicle, or none.
    virtual const RouteSegment* currentSegment() const = 0;
    // The segment whose maneuver comes next, or none.
    virtual const RouteSegment* maneuverSegment() const = 0;
    // The route follower pairs this guidance with a finder (null when it
    // goes); guidance answers false when it already follows another one.
    virtual bool pairWith(RouteFinder* finder) = 0;
    // True once after guidance reached the end of the route: the finder
    // is then told to end the route and let an itinerary go on.
    virtual bool takeArrival() = 0;
    // The position the guidance reports (0x7FFFFFFF when unknown).
    virtual MapPoint position() const = 0;
    // The state and segments as last published, for readers on any thread.
    virtual std::shared_ptr<const VehicleOnRoute> vehicleOnRoute() const = 0;
};

}  // namespace korvel
