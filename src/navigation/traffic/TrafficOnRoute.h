// One run of route segments with traffic, listed by its first segment: the
// traffic stage sends its list of them with the traffic-updated route event.
#pragma once

namespace korvel {

struct RouteSegment;
struct TrafficEvent;

// One run of route segments with traffic, listed by its first segment.
struct TrafficOnRoute {
    const RouteSegment* segment = nullptr;
    const TrafficEvent* event = nullptr;
};

}  // namespace korvel
