// What the route finder tells the objects that follow the route, and what it
// asks the application to show, say or take up: event bits and the listener
// interface that receives those its mask selects; and the one listener of a
// computation's progress.
#pragma once

#include <cstdint>

#include "geometry/MapPoint.h"

namespace korvel {

namespace RouteEvent {
inline constexpr uint32_t RerouteStarted = 1;
inline constexpr uint32_t ComputationEnded = 2;
inline constexpr uint32_t GuidanceInstruction = 4;
inline constexpr uint32_t RouteRemoved = 8;
inline constexpr uint32_t GuidanceStarted = 32;
inline constexpr uint32_t TrafficUpdated = 256;
inline constexpr uint32_t RerouteFailed = 512;
inline constexpr uint32_t ItineraryDestinationChanged = 1024;
inline constexpr uint32_t Announcement = 16384;
// Asked of the application: say a voice item (the parameter points at its
// name, a std::string), show a message (its id), show the route overview
// (the parameter points at the MapRect to show) and, when a computation is
// handed to the worker, let the map follow the car (1, a re-route) or ask
// the driver to wait for the new route (0).
inline constexpr uint32_t Speak = 2048;
inline constexpr uint32_t ShowMessage = 4096;
inline constexpr uint32_t ShowRouteOverview = 8192;
inline constexpr uint32_t FollowMap = 65536;
// Asked of the application as well: take up a computation's outcome (the
// parameter is 0 for a route that is followed, else the failure's message
// id), take the route off the map's display, and silence what is being said
// (a re-route starts).
inline constexpr uint32_t RouteResult = 131072;
inline constexpr uint32_t ResetGuidanceView = 262144;
inline constexpr uint32_t StopSound = 524288;
// Asked of the guidance that follows the finder's routes: follow the route
// just published (the parameter is 1 when the vehicle has a fix, so the
// route is guided at once; 0 shows it for a simulation to drive), stop
// following, halt a simulation while a road block is routed round (it goes
// on over the new route), and guide straight to a point (the parameter
// points at the DirectTarget).
inline constexpr uint32_t FollowRoute = 1u << 20;
inline constexpr uint32_t StopGuidance = 1u << 21;
inline constexpr uint32_t HaltSimulation = 1u << 22;
inline constexpr uint32_t GuideToPoint = 1u << 23;
}  // namespace RouteEvent

// Where direct guidance starts and leads; from a fix, or from the map's
// centre for a simulated drive.
struct DirectTarget {
    MapPoint start;
    MapPoint target;
    bool fromFix = false;
};

class RouteListener {
public:
    explicit RouteListener(uint32_t mask) : eventMask(mask) {}
    virtual ~RouteListener() = default;

    // Called on the thread that sent the event.
    virtual void onRouteEvent(uint32_t event, intptr_t parameter) = 0;

    uint32_t eventMask;
};

struct RouteProgress;

// The route search's last progress report: percent done and the search
// values the progress text shows.
struct RouteSearchProgress {
    uint32_t percent = 0;
    uint32_t a = 0, b = 0, c = 0;
    bool operator==(const RouteSearchProgress&) const = default;
};

// Hears how far a computation has come; called on the worker's thread.
class RouteProgressListener {
public:
    virtual ~RouteProgressListener() = default;
    virtual void onRouteProgress(uint32_t percent, const RouteProgress& progress) = 0;
};

}  // namespace korvel
