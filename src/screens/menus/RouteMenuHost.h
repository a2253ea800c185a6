// What the navigation menu and the route screens ask of the route being
// followed: its state, the finder the route menus start and cancel routes
// with, the published traffic on it with the road-block commands, and the
// map's view of it.
#pragma once

#include "ui/Rect.h"

#include <string>

namespace korvel {

class RoadBlockPort;
class RouteFinder;
struct RouteSegment;
struct TrafficEvent;
class UIDialog;

// What the navigation menu needs to know of the route being followed.
struct RouteMenuState {
    // The route finder exists and is not idle.
    bool active = false;
    bool routeExists = false;
    // Guidance follows a straight line rather than roads.
    bool directRoute = false;
    // The itinerary is being navigated.
    bool itineraryNavigated = false;
    // A computation runs, or the route is a road-block detour.
    bool computing = false;
    bool roadBlockRoute = false;
    std::string destinationName;
};

class RouteMenuHost {
public:
    virtual ~RouteMenuHost() = default;

    virtual RouteMenuState routeState() = 0;
    // The program's route finder; null while there is none.
    virtual RouteFinder* routeFinder() = 0;
    // The traffic and road blocks on the finder's routes and the road-block
    // commands; null while there is no route finder.
    virtual RoadBlockPort* roadBlocks() = 0;
    virtual void cancelRoute() = 0;
    // The map screen's traffic job runs.
    virtual bool trafficJobRunning() = 0;
    // The map screen shows traffic in a way that leaves nothing to avoid
    // (shown and combined, or neither shown nor pending).
    virtual bool trafficDisplayBlocksAvoiding() = 0;
    // The details screen of a traffic event on the route, owned by the
    // caller; null when the program has none.
    virtual UIDialog* createTrafficDetails(const TrafficEvent& event) = 0;
    // The map shows the maneuver at the end of the segment (none: the start).
    virtual void showManeuver(const RouteSegment* segment) = 0;
    // The map pane's centre in world units.
    virtual UIPoint mapCentre() = 0;
};

}  // namespace korvel
