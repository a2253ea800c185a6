// The request block the route finder hands to its worker for one
// computation, copied whole before the worker starts.
#pragma once

#include <cstdint>

#include "geometry/MapPoint.h"

namespace korvel {

class MapEntry;
class Route;
class RouteCostOverrides;
struct RouteSegment;

enum class SearchMode : uint32_t { Bidirectional = 0, RejoinFar = 1, RejoinNear = 2, LongDistance = 3 };

// Progress of a computation: links relaxed, metres explored, straight metres.
struct RouteProgress {
    uint32_t relaxedLinks = 0;
    uint32_t distanceExplored = 0;
    uint32_t straightDistance = 0;
};

using RouteProgressCallback = void (*)(uint32_t percent, const RouteProgress& progress, void* context);

struct SearchEndpoint {
    MapPoint position;
    uint32_t nodeId = 0;
    uint32_t linkId = 0;
    const MapEntry* mapEntry = nullptr;
    // The node the search starts at, -1 when it starts on the link.
    int32_t startNode = -1;
};

struct RouteRequest {
    SearchMode mode = SearchMode::Bidirectional;
    // The old route to rejoin and the segment of it where the vehicle is.
    const RouteSegment* oldHead = nullptr;
    Route* oldRoute = nullptr;
    bool hasOldRoute = false;
    int32_t straightDistance = 0;
    SearchEndpoint origin;
    SearchEndpoint destination;
    MapPoint originDirection{0, 0};
    // sin and cos of the heading, times 4096.
    int32_t headingSin = 0;
    int32_t headingCos = 0;
    bool headingValid = false;
    bool fastest = false;
    bool avoidTolls = false;
    bool pedestrian = false;
    bool mapsDiffer = false;
    bool avoidFlagged = false;
    bool blockUnsafe = false;
    // How many earlier meeting points the search skips.
    uint32_t alternativeIndex = 0;
    bool uTurnRetry = false;
    // A leg of an itinerary preview: its result goes to the itinerary.
    bool previewLeg = false;
    // Traffic costs and blocked links to honour, or none.
    const RouteCostOverrides* costOverrides = nullptr;
    RouteProgressCallback progress = nullptr;
    void* progressContext = nullptr;
};

}  // namespace korvel
