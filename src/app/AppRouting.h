// Routing and guidance of the running program: the route finder over the
// open maps with the traffic that changes its costs, the route monitor it drives (paired with it, speaking through
// the current voice) and the motion model that follows the published fix on
// the roads. It answers what the three ask of the program, and tells the
// display it is handed what became of the route (the map screen's side,
// app/AppMapRouting, answers the screen over it). Everything runs on the
// user-interface thread except the search's progress reports, which the
// worker hands over under a lock.
#pragma once

#include "app/RouteDisplay.h"
#include "app/RoutedItinerary.h"
#include "core/events/AppEvents.h"
#include "navigation/guidance/GuidanceHost.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/guidance/TextVoice.h"
#include "navigation/guidance/VoiceTee.h"
#include "navigation/motion/FollowedRoute.h"
#include "navigation/motion/MapRoads.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/GuidanceSnapshot.h"
#include "navigation/session/RouteFollower.h"
#include "navigation/traffic/TrafficControl.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace korvel {

class AppToolkitEnvironment;
class SettingsStore;
struct MapsWing;
struct NavigationWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

namespace platform {
class MessageSink;
}

// What routing is built with: the open maps, the published fix and the
// adventure mode, the voices and the configuration, the settings, the
// dialog stack its messages show on, the toolkit's units, language and
// clock, and the window its country changes are posted to. Whoever listens
// hears each sentence guidance says (with the metres driven since the
// route's start) and each prompt or text queued on the voice; unset, nobody does.
struct RoutingPorts {
    const MapsWing& maps;
    const NavigationWing& navigation;
    const PlatformWing& platform;
    StoresWing& stores;
    const ScreensWing& screens;
    AppToolkitEnvironment& toolkit;
    platform::MessageSink* mainWindow;
    std::function<void(int metres, const std::string& sentence)> spokenSentence;
    std::function<void(const std::string& prompt)> playedPrompt;
};

// The route options the settings choose ("AdventureMode", else
// "RoutingMode"; "AvoidTolls", "BlockUnsafeRoads").
RouteOptions readRouteOptions(SettingsStore& settings);

class AppRouting : public RouteFinderHost, public RouteProgressListener, public GuidanceHost, public GuidanceListener {
public:
    // Needs the map registry and the published fix.
    explicit AppRouting(RoutingPorts ports);
    ~AppRouting() override;

    RouteFinder& finder() { return *finder_; }
    // Traffic events, blocked roads and the road-block actions.
    TrafficControl& traffic() { return *traffic_; }
    RouteMonitor& monitor() { return *monitor_; }
    RouteFollower& follower() { return *follower_; }
    MotionModel& motion() { return *motion_; }
    // Where routing shows what became of the route; none until the program
    // hands it one, and then it lives as long as routing.
    void setDisplay(std::unique_ptr<RouteDisplay> display) { display_ = std::move(display); }
    // The itinerary driven with the route finder, or none; it withdraws
    // before it goes.
    void setItinerary(RoutedItinerary* itinerary) { itinerary_ = itinerary; }

    // What the map view's drawing thread reads of routing: published by
    // the user-interface thread after every step, so the drawing never
    // reads the finder while the step changes it.
    struct ViewState {
        // No route is computed, followed or waiting for a re-route.
        bool idle = true;
        bool reroutePending = false;
        // Metres to the next maneuver; UINT32_MAX without guidance.
        uint32_t distanceToManeuver = UINT32_MAX;
    };
    ViewState viewState() const;

    // The route from the current position (the motion model's road with a
    // fix, else the road nearest the map's centre) to the road nearest a
    // place, which keeps the name it was picked by (none from the map);
    // a failure shows its message.
    void navigateTo(MapPoint target, const std::string& name = {});
    // Where a route from the current position starts: the motion model's
    // road with a fix, else the road under the position cursor, else the
    // road nearest the map's centre; invalid when no road is near.
    RoadPick routeOrigin() const;
    // The road nearest the position cursor: the receiver's last reading,
    // else the map's centre.
    RoadPick mapCursorPick() const override;
    // Where the vehicle stood on the route when the program ends, kept for
    // the next start: unset without a route; the route monitor's position
    // without a fix, the motion model's place with one.
    MapPoint lastRoutePosition() const;

    // A computed route, a route the monitor follows or a computation under way.
    bool hasRoute() const;
    bool computing() const;
    // A route is computed, no other is being computed and the display no
    // longer asks to confirm it: the user follows the route.
    bool routeFollowed() const;
    bool isIdle() const { return finder_->isIdle(); }
    uint8_t guidanceFlags() const { return monitor_->stateFlags(); }
    // Where the navigation session's last step placed the vehicle; read by
    // the map's drawing thread, which trims the route line there.
    MatchRecord vehicle() const;
    // After each step of the navigation session: the vehicle for the
    // drawing thread, the first country matched, the country a route leads
    // into, the routing state the drawing reads, and the itinerary's leg
    // that waits for the route finder.
    void onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) override;
    // Whether the road the monitor follows has its speeds in miles per
    // hour; unset while it follows none.
    std::optional<bool> routeRoadSpeedsInMph() const;
    void clearRoute();
    // Whether routes keep off the links the maps flag as avoidable: set when
    // the user answers the question about a destination on an unsafe road,
    // dropped for every new destination or itinerary.
    void setAvoidFlagged(bool avoid) { avoidFlagged_ = avoid; }
    // The destination of the route or of direct guidance; unset without one.
    MapPoint destination() const;
    RouteSearchProgress searchProgress() const;
    // The monitor leaves its waiting state.
    void resumeGuidance();
    // A driven itinerary is kept while its route is replaced; false when
    // none is driven.
    bool holdItinerary();
    // Routes to the driven itinerary's current waypoint.
    void navigateItinerary();

    // The sound output: a voice is loaded and the player is free; the voice
    // speaks texts; a prompt or a text queued, the queue played as one.
    bool ready() const;
    bool textToSpeech() const;
    void queuePrompt(const std::string& name);
    void queueSpeech(const std::string& text);
    void playQueued();

    // RouteFinderHost and GuidanceHost.
    RouteOptions routeOptions() const override;
    // "PromptUnsafeRoads" ("true"); the units, language and clock of the
    // toolkit's environment; the destination in "DestinationX"/"DestinationY".
    bool promptUnsafeRoads() const override;
    bool metricUnits() const override;
    int32_t language() const override;
    bool twelveHourClock() const override;
    void storeDestination(MapPoint destination) override;
    PositionSample fix() const override;
    RoadPick motionRoadPosition() const override;
    bool motionModelLost() const override { return motion_->record().state == MatchRecord::kFree; }
    RoadPick nearestRoad(MapPoint position, int32_t radius) const override;
    MapPoint mapViewCentre() const override;
    // An itinerary is being driven: its legs' failures go to the itinerary,
    // not to a message.
    bool itineraryNavigated() const override;
    // The system clock: the route database's times are in its seconds.
    uint32_t clockSeconds() const override;
    // A computation's outcome: the route is shown and followed, or the
    // failure's message shows (an itinerary's leg is skipped instead).
    void onRouteResult(bool ok, uint32_t messageId);
    // The display takes the route off.
    void resetGuidance();
    // A routing message by its text number; when no road was found because
    // maps could not be read, it names them.
    void showMessage(uint32_t messageId);
    // What a map had to do with a refusal, said under its message; empty
    // when no map did.
    std::string failureCause(uint32_t messageId) const;
    // The route led into another map: the program takes up its country.
    void countryChanged(const MapEntry* current);
    void onRouteProgress(uint32_t percent, const RouteProgress& progress) override;
    void stopSound() override;
    bool pedestrian() const override { return routeOptions().pedestrian(); }
    void recalculate() override { finder_->recalculate(); }
    void notifyListeners(const RouteEventRecord& record) override { finder_->notifyListeners(record); }
    // The paired route finder hears the arrival itself after the monitor's
    // update (RouteMonitor::takeArrival); passing it on here too would end
    // two legs of an itinerary at one stop.
    void onItineraryPosition() override {}
    bool routeEndsAtWaypoint() const override;
    MapPoint originRoadPosition() const override { return finder_->origin().roadPosition; }
    MapPoint destinationPosition() const override;
    bool soundPlaying() const override;

private:
    // The route events routing answers itself: what the route finder asks
    // to be said, shown or taken up.
    class RouteAnswers : public RouteListener {
    public:
        static constexpr uint32_t kEvents =
            RouteEvent::Speak | RouteEvent::ShowMessage | RouteEvent::ShowRouteOverview | RouteEvent::FollowMap |
            RouteEvent::RouteResult | RouteEvent::ResetGuidanceView | RouteEvent::StopSound;
        explicit RouteAnswers(AppRouting& routing) : RouteListener(kEvents), routing_(routing) {}
        void onRouteEvent(const RouteEventRecord& record) override { routing_.answer(record); }

    private:
        AppRouting& routing_;
    };

    void answer(const RouteEventRecord& record);
    // A new computation (not a re-route) asks the display to confirm it.
    void setMapFollow(bool follow);
    // A voice item, such as "route_calculation", said at once.
    void speak(const std::string& item);
    void publishViewState();
    // Tells the display, if there is one, what became of the route.
    void show(RouteChange change);
    // The flags of the route the finder holds, or of direct guidance's
    // start and destination, and of the driven itinerary's waypoints.
    RouteMarks routeMarks() const;
    // The lines shown where no route is: in direct guidance from the
    // vehicle to the destination, or, while an itinerary is driven, to its
    // current waypoint and on over the waypoints off the roads that follow
    // it; otherwise, with a fix off the roads, from the nearest road to the
    // vehicle.
    GuideLines guideLines(const GuidanceSnapshot& snapshot) const;
    // Where direct guidance has the vehicle: the fix, else the simulated
    // vehicle, else the start.
    MapPoint directVehicle(const GuidanceSnapshot& snapshot) const;
    GuideLines itineraryGuideLines(MapPoint vehicle) const;
    VoiceInstructions& voice();
    RoadPick roadWithin(MapPoint position, uint32_t metres) const;
    RoadPick roadWithinUnits(MapPoint position, int32_t units) const;
    // The receiver gave a position: a fix, or a reading it does not trust yet.
    bool positionRead() const;
    // The destination lies on an unsafe road: the user is asked whether to
    // route there keeping off the flagged roads.
    void askAboutUnsafeRoads();

    RoutingPorts ports_;
    // While a route without a position (from the map's centre) is asked for.
    bool startsAtMapCentre_ = false;
    bool avoidFlagged_ = false;
    RoutedItinerary* itinerary_ = nullptr;
    // Declared before the parts that tell it what became of the route, so
    // it outlives them.
    std::unique_ptr<RouteDisplay> display_;
    MapRoads roads_;
    TextVoice silentVoice_{[](const std::string&) {}};
    // What guidance says, written down through BootServices::spokenSentence.
    std::unique_ptr<VoiceInstructions> sentenceVoice_;
    std::unique_ptr<VoiceTee> loggedVoice_;
    std::unique_ptr<RouteMonitor> monitor_;
    std::unique_ptr<RouteFinder> finder_;
    std::unique_ptr<RouteFollower> follower_;
    std::unique_ptr<TrafficControl> traffic_;
    RouteAnswers answers_{*this};
    std::unique_ptr<GuidedRoute> followed_;
    std::unique_ptr<MotionModel> motion_;
    // Posts the country changes of the motion model; the first map matched
    // posts the country the program is in.
    AppEventPoster events_;
    bool countryPosted_ = false;
    // The map of the route under the vehicle at the session's last step
    // that had one.
    const MapEntry* routeMap_ = nullptr;
    // The motion model's record of the session's last step, copied for the
    // drawing thread.
    mutable std::mutex vehicleLock_;
    MatchRecord vehicle_;
    std::atomic<bool> viewIdle_{true};
    std::atomic<bool> viewReroutePending_{false};
    std::atomic<uint32_t> viewManeuverDistance_{UINT32_MAX};
    mutable std::mutex progressLock_;
    RouteSearchProgress progress_;
};

}  // namespace korvel
