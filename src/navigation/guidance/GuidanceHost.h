// What the route monitor reads and tells around it: the route finder
// (re-route, events, arrival), settings and the sound player. The fix and
// the match come from the navigation session that steps the monitor. What
// the map screen shows of guidance goes out as data (GuidanceDisplay), not
// through here. The application implements it; tools and tests give their
// own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geometry/MapPoint.h"

namespace korvel {

struct RouteEventRecord;

// The state of guidance the map screen shows after every step.
struct GuidanceInfo {
    // The current segment's maneuver word and metres to its maneuver.
    uint32_t maneuver = 0;
    uint32_t maneuverDistance = 0;
    // Metres, rounded to 10 m.
    int32_t remainingDistance = 0;
    // Metres since the start; kept up to date in direct guidance only.
    int32_t distanceTravelled = 0;
    // Seconds, a multiple of 10; -1 unknown.
    int32_t timeToDestination = -1;
    int32_t speedKmh = 0;
    // km/h (mph when the map says so); 0 unknown.
    uint32_t speedLimit = 0;
    // Metres, rounded to 10 m.
    int32_t distanceToManeuver = 0;
    // Metres in direct guidance; kUnsetCoordinate unknown.
    int32_t altitude = kUnsetCoordinate;
    // The current road; in direct guidance the status line.
    std::string currentRoadName;
    // The road after the next maneuver.
    std::string nextRoadName;
    bool leftHandTraffic = false;
    bool speedsInMph = false;
};

// The signpost texts of the junction ahead, read by the voice instructions.
// The compass and sign texts are set (perhaps empty) while a junction with
// signs lies ahead, unset otherwise; an empty road text leaves the road
// name of the route.
struct LaneTexts {
    std::string road;
    std::optional<std::string> compass;
    std::optional<std::string> sign;
};

class GuidanceHost {
public:
    virtual ~GuidanceHost() = default;

    virtual bool pedestrian() const = 0;
    // The user's settings: metric distances, the language's number and the
    // 12-hour clock; and the destination kept for the next start (unset
    // coordinates when there is none).
    virtual bool metricUnits() const = 0;
    virtual int32_t language() const = 0;
    virtual bool twelveHourClock() const = 0;
    virtual void storeDestination(MapPoint destination) = 0;

    // The route finder: compute a new route from the current position,
    // send a route event, continue an itinerary or clear the route on
    // arrival, and the road position of the route's origin.
    virtual void recalculate() = 0;
    virtual void notifyListeners(const RouteEventRecord& record) = 0;
    virtual void onItineraryPosition() = 0;
    // The route ends at a waypoint of the driven itinerary that has stops
    // after it (its arrival is announced as a waypoint's).
    virtual bool routeEndsAtWaypoint() const = 0;
    virtual MapPoint originRoadPosition() const = 0;
    // The route's destination: the place itself, else its road position.
    virtual MapPoint destinationPosition() const = 0;

    // The sound player.
    virtual bool soundPlaying() const = 0;
    virtual void stopSound() = 0;
};

}  // namespace korvel
