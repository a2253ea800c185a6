// The itinerary being navigated: an ordered list of waypoints driven one
// after the other. It routes from the vehicle to the current waypoint,
// marks waypoints reached (and those passed within 10 m), and keeps the
// list in the user database table "current_itinerary" so that navigation
// resumes after a restart. Runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/MapPoint.h"
#include "navigation/itinerary/Waypoint.h"
#include "navigation/routing/ItineraryLegs.h"

namespace korvel {

class DBManager;
class MapEntry;
class RouteFinder;

namespace ItineraryState {
inline constexpr int Ready = 0;
inline constexpr int Saved = 1;
inline constexpr int Navigating = 2;
inline constexpr int Empty = 3;
}  // namespace ItineraryState

namespace PreviewState {
inline constexpr int Complete = 4;
inline constexpr int Computing = 5;
inline constexpr int Adventure = 6;
}  // namespace PreviewState

namespace PreviewStatus {
inline constexpr int Done = 0;
inline constexpr int Computing = 12;
inline constexpr int Cancelled = 14;
}  // namespace PreviewStatus

namespace ItineraryResult {
inline constexpr int Ok = 0;
inline constexpr int NothingToDo = 1;
inline constexpr int IsEmpty = 5;
inline constexpr int DatabaseError = 6;
inline constexpr int NoNameOrId = 7;
inline constexpr int OutOfRange = 8;
inline constexpr int CurrentOrBefore = 9;
inline constexpr int NoSuchWaypoint = 13;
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
    // The route options of a preview leg and the "DistanceUnits" setting.
    virtual RouteOptions routeOptions() const { return {}; }
    virtual std::string distanceUnits() const { return {}; }
    // What the rows of "current_itinerary" hold for the next start: Ok, the
    // driven itinerary as it stands (it is to be offered again);
    // DatabaseError, its rows could not be written (those before stay);
    // NothingToDo, no itinerary is driven any more (none is to be offered).
    virtual void drivenItinerarySaved(int result) = 0;
};

// An itinerary being previewed: its waypoints, and the leg being routed
// from waypoint `previous` to waypoint `current`.
struct WaypointList {
    std::vector<Waypoint> waypoints;
    int32_t current = -1;
    int32_t previous = -1;
    std::string name;
    uint32_t id = 0;
    int state = ItineraryState::Empty;
};

// One piece of a previewed leg: a road link, or a straight line to a
// waypoint off the maps (link id 0, no map).
struct LegPiece {
    int32_t startIndex = 0;
    uint32_t linkId = 0;
    const MapEntry* mapEntry = nullptr;
    uint8_t roadClass = 0;
    // The routing node at which the leg enters the element: the element is
    // travelled from its first point when this is its first node.
    uint32_t entryNode = 0;
};

class Itinerary : public ItineraryLegs {
public:
    // Waypoints within this many metres count as reached together.
    static constexpr uint32_t kNearMetres = 10;
    // Metres a second of a straight leg.
    static constexpr uint32_t kStraightSpeed = 13;
    // The text shown when the last waypoint is reached.
    static constexpr intptr_t kArrivedText = 396;

    // Registers as the route finder's handler of preview legs.
    Itinerary(RouteFinder& finder, ItineraryHost& host, DBManager& database);
    ~Itinerary();
    Itinerary(const Itinerary&) = delete;
    Itinerary& operator=(const Itinerary&) = delete;

    void clear();
    // Takes over a list; current = startIndex when valid, else the first
    // waypoint not visited.
    int assign(std::string name, uint32_t id, std::vector<Waypoint> waypoints, int32_t startIndex);
    int addWaypoint(const RoadPick& pick, std::string name, uint32_t waypointId, bool visited);
    // Writes the list to "current_itinerary" in one transaction; on any
    // failure the rows saved before stay as they were.
    int saveCurrent();
    // Navigation stops and the itinerary is kept as saved (written once
    // more unless it was saved already), no longer to be offered at the
    // next start; 5 when it is empty.
    int stop();
    void clearSaved();
    int setCurrentIndex(int32_t i);
    int moveWaypointDown(int32_t i);
    // Marks waypoint i reached (both times now) or not reached (no times).
    int setVisited(int32_t i, bool visited);
    // The list was edited: the next route looks for the next waypoint again.
    void markChanged() { changed_ = true; }
    // A navigated itinerary whose route is replaced goes back to saved.
    void setState(int state) { state_ = state; }
    // The first waypoint not visited farther than 10 m from the point;
    // those within 10 m are marked visited on the way. -1 when none is left.
    int32_t findNextWaypoint(MapPoint at);
    void selectNextFromView();

    int startNavigation(const RoadPick& start);
    int navigateToCurrent(const RoadPick& location);
    // The route's end was reached at (x, y) (unset: at the waypoint).
    void onPosition(MapPoint at);
    // Guidance arrived at the route's end: the route goes, and a navigated
    // itinerary goes on from the vehicle's road position (the fix position
    // off the roads; at the waypoint without a fix).
    void onRouteEnd(const PositionSample& fix, const RoadPick& motionRoad) override;
    void skipWaypoint(uint32_t message);
    // While navigating: a waypoint not yet visited lies after the current
    // one, so the route's end is a waypoint rather than the last stop.
    bool stopsAfterCurrent() const;
    // One point per waypoint; 1 when empty.
    int collectPoints(std::vector<MapPoint>& points) const;
    // One point per waypoint of the preview not yet started; 1 without a
    // preview.
    int collectRemainingPoints(std::vector<MapPoint>& points) const;
    // Where preview waypoint i lies: its road position when it is on the
    // maps, else the place itself. 1 without a preview or when it is empty,
    // 13 when i is out of range.
    int waypointPosition(int32_t i, MapPoint& out) const;

    // The preview of a saved itinerary: its legs routed one after the other
    // on the route finder's worker, straight where a waypoint is off the
    // maps. 1 with fewer than two waypoints.
    int computePreview(std::string name, uint32_t id, std::vector<Waypoint> waypoints);
    // Hands the next leg to the worker; false while the worker is busy with
    // another computation (the leg waits for the next call).
    bool computeNextLeg();
    // A leg of the preview was refused by the busy worker and waits to be
    // asked for again (the first leg too, refused when the preview began).
    bool legWaiting() const { return legWaiting_; }
    // The worker finished a leg (called by the route finder).
    void onLegComputed() override;
    int discardPreview();
    // "12.3 km 01h:02min" and the like, for the preview.
    std::string routeLengthAndTimeText() const;
    static std::string lengthAndTimeText(uint32_t metres, int32_t seconds, const std::string& distanceUnits);

    const WaypointList* preview() const { return preview_.get(); }
    const std::vector<LegPiece>& legs() const { return legs_; }
    int previewStatus() const { return previewStatus_; }
    uint32_t totalLength() const { return totalLength_; }
    int32_t totalTime() const { return totalTime_; }
    int32_t straightLegs() const { return straightLegs_; }
    int32_t legsToRoute() const { return legsToRoute_; }
    int32_t legsRouted() const { return legsRouted_; }
    const MapRect& previewBounds() const { return previewBounds_; }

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
    // Routes to the current waypoint from the origin the route finder has.
    uint32_t routeToCurrent();
    void endIfNoneLeft();
    // While the itinerary is driven its rows follow every change, so that
    // a program that ends without its shutdown (a kill, a power cut) finds
    // it at the next start.
    void keepSaved();
    void addStraightLeg(int32_t startIndex, const Waypoint& to, uint32_t metres);
    void dropPreview();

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

    std::unique_ptr<WaypointList> preview_;
    std::vector<LegPiece> legs_;
    int previewStatus_ = PreviewStatus::Computing;
    int32_t legsToRoute_ = 0;
    int32_t legsRouted_ = 0;
    bool legWaiting_ = false;
    uint32_t totalLength_ = 0;
    int32_t totalTime_ = 0;
    MapPoint previewStart_;
    MapRect previewBounds_;
    int32_t straightLegs_ = 0;
};

}  // namespace korvel
