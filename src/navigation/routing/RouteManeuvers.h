// The maneuvers a route carries, as one list for everybody who shows or
// follows them (the route tool, the route monitor, a road book), and the
// facts of a segment's road they are named by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class MapFile;
class Route;
class LinkRecord;
struct RouteSegment;

// One maneuver of a route.
struct RouteManeuver {
    // The segment at whose end the maneuver lies.
    const RouteSegment* at = nullptr;
    // The road the driver goes on with; at the destination, the last one.
    const RouteSegment* into = nullptr;
    // Metres from the origin to the maneuver.
    uint32_t distanceFromStart = 0;
    // The maneuver word it is named by. The way round a roundabout is named
    // after its first segment, which carries the number of the exit taken.
    uint32_t turnCode = 0;
};

// The segment ends a step: its maneuver lies at its end. The way to the
// destination ends at the route's last segment.
bool endsStep(const RouteSegment& segment);
// The first segment from `from` on that ends a step, or none.
const RouteSegment* stepEnd(const RouteSegment* from);
// Every maneuver of the route in travel order, the destination last.
std::vector<RouteManeuver> routeManeuvers(const Route& route);

// The road form (RoadForm) of the segment's link, or of another link of its
// map; 0 when the map says none.
uint32_t roadFormOf(const RouteSegment& segment);
uint32_t roadFormOf(const RouteSegment& segment, const LinkRecord& link);
// The first part of the street name of the segment's road; empty when the
// road has none or it cannot be read.
std::string streetNameOf(const RouteSegment& segment);
// The first part of a road element's name; empty without one.
std::string roadNameOf(const MapFile* map, uint32_t element);

}  // namespace korvel
