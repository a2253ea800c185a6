// What the route finder tells the objects that follow the route: event bits
// and the listener interface that receives those its mask selects.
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
}  // namespace RouteEvent

class RouteListener {
public:
    explicit RouteListener(uint32_t mask) : eventMask(mask) {}
    virtual ~RouteListener() = default;

    // Called on the thread that sent the event.
    virtual void onRouteEvent(uint32_t event, intptr_t parameter) = 0;

    uint32_t eventMask;
};

}  // namespace korvel
