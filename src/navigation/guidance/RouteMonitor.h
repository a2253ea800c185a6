// Follows the vehicle along the current route: from the motion model's
// match (or from a virtual vehicle it drives itself in a simulation) it works
// out the distance travelled, the distance to the next maneuver and to the
// destination, the time left and the roads' names, hands a guidance record to
// the map screen's display record after every step, speaks the announcements, asks for a new
// route when the vehicle has left the route and notices the arrival. Without
// a route it guides straight to a destination (direct guidance).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "navigation/guidance/AnnouncementList.h"
#include "navigation/guidance/Announcer.h"
#include "navigation/guidance/GuidanceDisplay.h"
#include "navigation/guidance/GuidanceHost.h"
#include "navigation/guidance/JunctionLanes.h"
#include "navigation/guidance/ManeuverEvent.h"
#include "navigation/guidance/RouteGuidanceListener.h"
#include "navigation/positioning/PositionSample.h"
#include "navigation/routing/RouteFinderHost.h"
#include "navigation/routing/RouteGuidance.h"

namespace korvel {

struct ConfigValue;
struct MatchRecord;
class MapFile;
class Route;
class VoiceInstructions;

// Bits of RouteMonitor::stateFlags; the route finder reads three of them.
namespace MonitorState {
inline constexpr uint8_t Simulation = GuidanceState::Simulating;
inline constexpr uint8_t Recalculating = 0x2;
inline constexpr uint8_t OnRoute = 0x4;
inline constexpr uint8_t Replaced = 0x8;
inline constexpr uint8_t Waiting = GuidanceState::WaitingToStart;
inline constexpr uint8_t Stopped = 0x20;
inline constexpr uint8_t Direct = GuidanceState::Direct;
}  // namespace MonitorState

class RouteMonitor : public RouteGuidance, private AnnouncementListener {
public:
    static constexpr uint32_t kTickMs = 900;
    static constexpr float kSimulationSpeedMs = 13.888889f;
    static constexpr int32_t kAverageSamples = 30;
    static constexpr int32_t kUnknownTime = -1;

    // `section` is the configuration section "RouteMonitor" (may be null).
    RouteMonitor(GuidanceHost& host, VoiceInstructions& voice, const ConfigValue* section);
    ~RouteMonitor() override;

    // What the route follower asks on the route finder's behalf.
    void startGuidance(const Route& route) override;
    void simulateRoute(const Route& route) override;
    void startSimulation() override;
    void stopGuidance() override;
    void startDirectGuidance(MapPoint origin, MapPoint destination) override;
    void simulateDirect(MapPoint origin, MapPoint destination) override;
    void refreshGuidanceInfo() override { display_.handOn(info_, true); }
    MapPoint directDestination() const override;
    void update(uint32_t elapsedMs) override { update(elapsedMs, false); }
    uint8_t stateFlags() const override { return state_; }
    uint8_t savedStateFlags() const override { return savedState_; }
    void setSavedStateFlags(uint8_t flags) override { savedState_ = flags; }
    const RouteSegment* currentSegment() const override { return current_; }
    MapPoint position() const override { return position_; }
    std::shared_ptr<const VehicleOnRoute> vehicleOnRoute() const override;

    // The receiver's reading and the motion model's match the next steps
    // follow; the navigation session hands them over before it steps
    // guidance. The match is the motion model's own record, read during the
    // step: a new route taken within the step moves it onto that route at
    // once. Until a reading is handed over (and with a null match) there is
    // neither fix nor match: the monitor waits as it does without a fix.
    void setReading(const PositionSample& fix, const MatchRecord* match);
    // One guidance step; false when idle. `force` makes it a full step.
    bool update(uint32_t elapsedMs, bool force);
    // Speaks the announcement that is due; with `force` the next maneuver
    // at once (the user asked to hear it again).
    bool announce(bool force);
    // The vehicle left the route: stop and ask for a new route.
    bool leaveRoute();
    void markRecalculating();
    // The route was recomputed; a simulation goes on from `restart` (from
    // the origin when null).
    bool routeReplaced(const RouteSegment* restart);
    void finishGuidance(bool continueItinerary);
    // What guidance changed on the map screen since the last call; the
    // navigation session publishes it with each step.
    GuidanceDisplay takeDisplay();
    // Who hears the announcements besides the lane listener (the navigation
    // session); null: nobody.
    void setAnnouncementListener(AnnouncementListener* listener) { announcementListener_ = listener; }

    // Metres from the route's start; the simulated offset in a simulation.
    uint32_t distanceTravelled() const;
    // Metres from the route's start in every mode.
    int32_t distanceFromStart() const { return travelled_; }
    int32_t distanceToManeuver() const { return distanceToManeuver_; }
    int32_t remainingDistance() const { return remaining_; }
    MapPoint directOrigin() const;
    MapPoint directPosition() const;
    int32_t directBearing() const { return bearing_; }

    const GuidanceInfo& info() const { return info_; }
    // The signpost texts of the next maneuver's junction, read by the voice.
    const LaneTexts& laneRecord() const { return laneRecord_; }
    const RouteSegment* maneuverSegment() const override { return maneuver_; }
    bool pairWith(RouteFinder* finder) override;
    bool takeArrival() override;
    // The route finder this monitor follows the routes of, or null (a drive
    // of a route alone).
    const RouteFinder* finder() const { return finder_; }

private:
    // Moves the average speed (km/h) by one sample; 0 is ignored.
    void addSpeedSample(int32_t kmh);
    // An announcement shows the lanes that lead to its maneuver and goes on
    // to the announcement listener.
    void onAnnouncement(const RouteSegment* maneuver) override;
    // The state and segments published for the screens and the map drawing,
    // anew when they changed; before every call that may reach a screen and
    // at the end of every call that changes them.
    void publishVehicle();
    bool advance(uint32_t elapsedMs, bool force);
    void startOnRoute(const Route& route);
    void startDirect(MapPoint origin, MapPoint destination);
    void storeDestination(bool clear);
    void trackRoute(bool tick);
    bool standsAtDestination(MapPoint at) const;
    void simulateOnRoute(uint32_t elapsedMs, bool tick);
    void directStep();
    void simulateDirectStep(uint32_t elapsedMs, bool tick);
    bool placeRestart(uint32_t elapsedMs);
    void steerHeading(MapPoint direction, uint32_t elapsedMs);
    void progressTo(float routeOffset);
    void findNextManeuver();
    const RouteSegment* findFollowing() const;
    void publishGuidance(bool allowAnnounce);
    bool updateRoadNames();
    void setSpeedKmh(int32_t kmh);
    void showLanes(std::shared_ptr<const LaneInfo> lanes);
    // Says the arrival unless its final prompt was said for this route.
    void sayArrival();
    // Metres of the current segment's element before the route uses it.
    float skipOf(const RouteSegment& s) const;
    int32_t segmentStart(const RouteSegment& s) const;

    GuidanceHost& host_;
    PositionSample fix_;
    const MatchRecord* match_ = nullptr;
    AnnouncementConfig announcements_;
    LaneTexts laneRecord_;
    Announcer announcer_;
    AnnouncementList* activeList_;

    uint8_t state_ = 0;
    uint8_t savedState_ = 0;
    const Route* route_ = nullptr;
    const RouteSegment* current_ = nullptr;
    const RouteSegment* maneuver_ = nullptr;
    const RouteSegment* restart_ = nullptr;
    const RouteSegment* following_ = nullptr;
    bool restartAtOrigin_ = false;
    ManeuverEvent event_;
    bool announced_ = false;
    bool firstStep_ = false;

    MapPoint position_;
    uint32_t stepAccumulator_ = 0;
    uint32_t clockAccumulator_ = 0;
    uint32_t restartWait_ = 0;
    // Metres along the current segment's element (not the route).
    float simulatedOffset_ = 0;
    // Metres of the first segment's element before the origin.
    float headSkip_ = 0;
    int32_t travelled_ = 0;
    int32_t timeToDestination_ = kUnknownTime;
    int32_t distanceToManeuver_ = 0;
    int32_t remaining_ = 0;
    int32_t offRoutePatience_ = 5;
    int32_t offRouteCounter_ = 0;

    float speedMs_ = 0;
    int32_t speedKmh_ = 0;
    int32_t averageSpeed_ = 0;
    int32_t sampleCount_ = 0;
    std::deque<int32_t> samples_;
    float heading_ = -1;  // unset

    GuidanceInfo info_;
    uint32_t currentElement_ = 0;
    const MapFile* currentMap_ = nullptr;
    uint32_t nextElement_ = 0;

    MapPoint directDestination_;
    MapPoint directOrigin_;
    MapPoint directPosition_;
    int32_t bearing_ = 0;
    bool clockRefresh_ = false;
    RouteFinder* finder_ = nullptr;
    bool arrivalPending_ = false;
    GuidanceDisplay display_;
    // The lanes to take before the next maneuver, worked out from the route
    // events of the finder this monitor is paired with and from the
    // announcements.
    RouteGuidanceListener laneListener_;
    AnnouncementListener* announcementListener_ = nullptr;
    mutable std::mutex vehicleLock_;
    std::shared_ptr<const VehicleOnRoute> vehicle_ = noVehicleOnRoute();
};

}  // namespace korvel
