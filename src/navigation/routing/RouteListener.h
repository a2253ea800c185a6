// What the route finder tells the objects that follow the route, and what it
// asks the application to show, say or take up: event bits and the listener
// interface that receives those its mask selects; and the one listener of a
// computation's progress.
#pragma once

#include <cstdint>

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
}  // namespace RouteEvent

class RouteListener {
public:
    explicit RouteListener(uint32_t mask) : eventMask(mask) {}
    virtual ~RouteListener() = default;

    // Called on the thread that sent the event.
    virtual void onRouteEvent(uint32_t event, intptr_t parameter) = 0;

    uint32_t eventMask;
};

struct RouteProgress;

// Hears how far a computation has come; called on the worker's thread.
class RouteProgressListener {
public:
    virtual ~RouteProgressListener() = default;
    virtual void onRouteProgress(uint32_t percent, const RouteProgress& progress) = 0;
};

}  // namespace korvel
