// The itinerary being navigated: an ordered list of waypoints driven one
// after the other. It routes from the vehicle to the current waypoint,
// marks waypoints reached (and those passed within 10 m), and keeps the
// list in the user database table "current_itinerary" so that navigation
// resumes after a restart. Runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/MapPoint.h"
#include "navigation/itinerary/Waypoint.h"

namespace korvel {

class DBManager;
class RouteFinder;

namespace ItineraryState {
inline constexpr int Ready = 0;
inline constexpr int Saved = 1;
inline constexpr int Navigating = 2;
inline constexpr int Empty = 3;
}  // namespace ItineraryState

namespace ItineraryResult {
inline constexpr int Ok = 0;
inline constexpr int NothingToDo = 1;
inline constexpr int IsEmpty = 5;
inline constexpr int DatabaseError = 6;
inline constexpr int NoNameOrId = 7;
inline constexpr int OutOfRange = 8;
inline constexpr int CurrentOrBefore = 9;
}  // namespace ItineraryResult

// What the itinerary needs of the program: the clock, adventure mode, the
// map view's cursor and the map screen.
class ItineraryHost {
public:
    virtual ~ItineraryHost() = default;
    // Seconds since 1970 on the database clock.
    virtual uint32_t clockSeconds() const = 0;
    // Adventure mode: straight-line destinations, no map matching.
    virtual bool adventureMode() const { return false; }
    virtual MapPoint viewCursor() const { return {}; }
    // The map screen's route-calculation message: 0 routes on to the
    // current waypoint, anything else shows that failure.
    virtual void routeCalculation(uint32_t code) = 0;
    // Posts an application event to the main window.
    virtual void postEvent(int code, intptr_t parameter) = 0;
};

class Itinerary {
public:
    // Waypoints within this many metres count as reached together.
    static constexpr uint32_t kNearMetres = 10;
    // The text shown when the last waypoint is reached.
    static constexpr intptr_t kArrivedText = 396;

    Itinerary(RouteFinder& finder, ItineraryHost& host, DBManager& database)
        : finder_(finder), host_(host), db_(database) {}

    void clear();
    // Takes over a list; current = startIndex when valid, else the first
    // waypoint not visited.
    int assign(std::string name, uint32_t id, std::vector<Waypoint> waypoints, int32_t startIndex);
    int addWaypoint(const RoadPick& pick, std::string name, uint32_t waypointId, bool visited);
    // Writes the list to "current_itinerary" in one transaction; on any
    // failure the rows saved before stay as they were.
    int saveCurrent();
    int start();
    void clearSaved();
    int setCurrentIndex(int32_t i);
    int moveWaypointDown(int32_t i);
    // The first waypoint not visited farther than 10 m from the point;
    // those within 10 m are marked visited on the way. -1 when none is left.
    int32_t findNextWaypoint(MapPoint at);
    void selectNextFromView();

    int startNavigation(const RoadPick& start);
    int navigateToCurrent(const RoadPick& location);
    // The route's end was reached at (x, y) (unset: at the waypoint).
    void onPosition(MapPoint at);
    void skipWaypoint(uint32_t message);
    // One point per waypoint; 1 when empty.
    int collectPoints(std::vector<MapPoint>& points) const;

    const std::vector<Waypoint>& waypoints() const { return waypoints_; }
    int32_t current() const { return current_; }
    int32_t reached() const { return reached_; }
    int state() const { return state_; }
    bool changed() const { return changed_; }
    const std::string& name() const { return name_; }
    uint32_t id() const { return id_; }
    const MapRect& bounds() const { return bounds_; }

private:
    uint32_t metresTo(const Waypoint& w, MapPoint at) const;
    void extendBounds(MapPoint p);
    // Routes to the current waypoint from the origin the route finder has.
    uint32_t routeToCurrent();
    void endIfNoneLeft();

    RouteFinder& finder_;
    ItineraryHost& host_;
    DBManager& db_;
    std::vector<Waypoint> waypoints_;
    int32_t current_ = -1;
    bool changed_ = false;
    int32_t reached_ = 0;
    std::string name_;
    uint32_t id_ = 0;
    int state_ = ItineraryState::Empty;
    MapRect bounds_;
};

}  // namespace korvel
