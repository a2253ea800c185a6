// What routing tells whatever shows its routes, and the little it reads
// there. The program hands the routing owner one when it puts the map screen
// and routing together, so routing never looks for a screen itself; without
// one, routes are computed and guided all the same, shown nowhere.
#pragma once

#include "geometry/MapPoint.h"

#include <utility>
#include <vector>

namespace korvel {

// The flags a shown route stands on: its start, its destination and, while
// an itinerary is driven, its waypoints; unset while no route is shown.
struct RouteMarks {
    MapPoint origin;
    MapPoint destination;
    std::vector<MapPoint> waypoints;
};

// Lines drawn straight over the map, each from one world point to another.
using GuideLines = std::vector<std::pair<MapPoint, MapPoint>>;

// What became of the route.
enum class RouteChange {
    // A new computation (not a re-route) began: the user is asked to
    // confirm it.
    Computing,
    // The computation ended with a route: it is marked and followed.
    Found,
    // The computation ended without one: the confirmation closes and the
    // route's display goes as with Reset.
    Failed,
    // Guidance was reset: the marks go, the overview ends, navigation stops
    // and a confirmation still open goes with the route (one reached at
    // once, a place close ahead, ends before it is confirmed).
    Reset,
    // A destination of direct guidance was set: the whole way to it is
    // shown.
    Overview,
    // Direct guidance without a fix starts at the map's centre and waits:
    // the user is asked whether to start the simulated drive.
    AwaitingStart,
};

class RouteDisplay {
public:
    virtual ~RouteDisplay() = default;
    // The centre the shown map was last asked for, where a route without a
    // fix starts; unset without a map.
    virtual MapPoint viewCentre() const = 0;
    // The new route still waits for the user's confirmation.
    virtual bool confirming() const = 0;
    // The marks are the route's as they now stand: unset unless Found or
    // Overview.
    virtual void routeChanged(RouteChange change, const RouteMarks& marks) = 0;
    // The straight lines that show where the vehicle stands to what it
    // heads for, where no route shows it (each from, to); none takes them
    // away.
    virtual void showGuideLines(const GuideLines& lines) = 0;
};

}  // namespace korvel
