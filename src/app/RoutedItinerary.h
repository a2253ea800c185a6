// What routing asks of the itinerary driven with its route finder: the
// itinerary registers itself with routing when it is made and withdraws
// when it goes, so routing never names the itinerary's owner.
#pragma once

#include <cstdint>

namespace korvel {

struct ItineraryFlags;

class RoutedItinerary {
public:
    // A step of the navigation session: a waiting leg is routed once the
    // route finder is free.
    virtual void onFinderStep() = 0;
    // A driven itinerary is kept as saved while its route is replaced;
    // false when none is driven.
    virtual bool hold() = 0;
    // Routes from the current position to the current waypoint.
    virtual void navigate() = 0;
    // The current leg could not be routed (the text of its failure): the
    // waypoint is skipped and the user asked whether to go on.
    virtual void skipWaypoint(uint32_t messageId) = 0;
    // The driven itinerary's flags; false while none is driven.
    virtual bool drivenFlags(ItineraryFlags& out) const = 0;

protected:
    ~RoutedItinerary() = default;
};

}  // namespace korvel
