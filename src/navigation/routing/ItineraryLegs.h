// What the route finder tells the itinerary driven with it: a preview leg the
// worker finished, and the end of the route guidance reached. The itinerary
// implements it, so routing stands below the itinerary.
#pragma once

#include "navigation/positioning/PositionSample.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {

class ItineraryLegs {
public:
    virtual ~ItineraryLegs() = default;

    // The worker finished a leg of the preview.
    virtual void onLegComputed() = 0;
    // Guidance arrived at the route's end, the vehicle at `fix` on
    // `motionRoad`.
    virtual void onRouteEnd(const PositionSample& fix, const RoadPick& motionRoad) = 0;
};

}  // namespace korvel
