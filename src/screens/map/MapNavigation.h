// What the map screen asks of routing and guidance: the route finder's
// state, starting and cancelling a route and the route monitor's replies.
// The navigation session moves guidance on; the application implements
// this over its route finder and route monitor; tests give their own.
#pragma once

#include "geometry/MapPoint.h"
#include "navigation/routing/RouteListener.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class MapNavigation {
public:
    virtual ~MapNavigation() = default;

    // A computed route, a route the monitor follows or a computation under way.
    virtual bool hasRoute() const = 0;
    virtual bool computing() const = 0;
    // Neither a computation nor guidance nor a pending re-route.
    virtual bool isIdle() const = 0;
    // The route monitor's state flags (16 waiting to start, 64 direct).
    virtual uint8_t guidanceFlags() const = 0;
    // Whether the road the route monitor follows lies on a map whose speeds
    // are in miles per hour; unset while it follows none (no route result,
    // guidance off or stopped).
    virtual std::optional<bool> routeRoadSpeedsInMph() const = 0;

    // A route from the current position to a place (world units).
    virtual void navigateTo(MapPoint target) = 0;
    // The route and its guidance are dropped.
    virtual void clearRoute() = 0;
    // The destination of the route or of direct guidance; unset without one.
    virtual MapPoint destination() const = 0;
    // "12 min - 3.4 km"; the alternative's original summary with `original`.
    virtual std::string routeSummaryText(bool original) const = 0;
    virtual MapRect routeBounds() const = 0;
    virtual RouteSearchProgress searchProgress() const = 0;
    // The route monitor says the current instruction again.
    virtual void repeatInstruction() = 0;
    // The route monitor leaves its waiting state.
    virtual void resumeGuidance() = 0;
    // A driven itinerary is kept as saved while its route is replaced;
    // false when no itinerary is driven.
    virtual bool holdItinerary() = 0;
    // Routes from the current position to the itinerary's current waypoint.
    virtual void navigateItinerary() = 0;

    virtual void addListener(RouteListener* listener) = 0;
    virtual void removeListener(RouteListener* listener) = 0;
};

}  // namespace korvel
