// What the guidance-instruction route event carries: the maneuver the
// route monitor announces next and where the maneuver after it lies.
#pragma once

namespace korvel {

struct RouteSegment;

struct ManeuverEvent {
    const RouteSegment* maneuver = nullptr;
    // The segment that ends the following maneuver, or null.
    const RouteSegment* followingEnd = nullptr;
    const void* reserved = nullptr;
};

}  // namespace korvel
