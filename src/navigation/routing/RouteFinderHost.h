// What the route finder needs of the rest of the program to route: the route
// options and settings, where the vehicle, the cursor and the map are (the
// origin of a new route) and the clock. What it asks to be said, shown or
// taken up goes out as route events (RouteListener.h). The application
// implements it; tools and tests give their own.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "geometry/MapPoint.h"
#include "mapdata/CellQuery.h"
#include "navigation/positioning/PositionSample.h"
#include "navigation/routing/RouteRequest.h"

namespace korvel {

class MapEntry;

// Message ids of the route finder's failures (user-interface texts).
namespace RouteMessage {
inline constexpr uint32_t NotFound = 99;
inline constexpr uint32_t PedestrianTooLong = 100;
inline constexpr uint32_t TooClose = 101;
inline constexpr uint32_t NoOrigin = 102;
inline constexpr uint32_t NoDestination = 103;
inline constexpr uint32_t Cancelled = 189;
inline constexpr uint32_t NotConnected = 196;
inline constexpr uint32_t UnsafeDestination = 612;
// Not a failure: direct guidance without a fix starts at the map's centre
// and asks the user whether to start the simulated drive.
inline constexpr uint32_t StartWithoutFix = 30;
}  // namespace RouteMessage

// What a route is weighed by: time, distance, distance on foot, or nothing
// in adventure mode, which guides in a straight line (a route computed then
// is weighed by distance, on roads).
enum class RouteMode { Fastest, Shortest, Pedestrian, Adventure };

// The route options the application sets from its settings: the mode and
// what the search keeps off (toll roads, the links a map-screen answer
// flagged, unsafe roads).
struct RouteOptions {
    RouteMode mode = RouteMode::Fastest;
    bool avoidTolls = false;
    bool avoidFlagged = false;
    bool blockUnsafe = false;

    bool fastest() const { return mode == RouteMode::Fastest; }
    bool pedestrian() const { return mode == RouteMode::Pedestrian; }
};

// A road position picked on the map: the nearest-road result and its map.
struct RoadPick {
    NearRoadHit hit;
    const MapEntry* entry = nullptr;
    bool valid() const { return entry != nullptr && hit.offset != 0; }
};

class RouteFinderHost {
public:
    virtual ~RouteFinderHost() = default;

    virtual RouteOptions routeOptions() const = 0;
    // The user's settings: asking before a route over unsafe roads, and
    // metric distances.
    virtual bool promptUnsafeRoads() const = 0;
    virtual bool metricUnits() const = 0;
    // The published GPS fix.
    virtual PositionSample fix() const = 0;
    // The motion model's road position and whether it is in its state 3
    // (no matching road).
    virtual RoadPick motionRoadPosition() const = 0;
    virtual bool motionModelLost() const = 0;
    // The nearest road within `radius` world units of a position.
    virtual RoadPick nearestRoad(MapPoint position, int32_t radius) const = 0;
    virtual MapPoint mapViewCentre() const = 0;
    // The road under the map's position cursor.
    virtual RoadPick mapCursorPick() const = 0;
    virtual bool itineraryNavigated() const = 0;
    // Seconds since 1970 on the database clock.
    virtual uint32_t clockSeconds() const = 0;
};

}  // namespace korvel
