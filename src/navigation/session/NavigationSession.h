// The clock of guidance. Each step takes the receiver's published reading,
// moves the motion model on by the drive's time, steps the route finder
// (which takes a finished route from its worker) and lets the route monitor
// follow the route and the fix, and publishes what the step left as one
// snapshot to its listeners; guidance's announcements go to them as they
// are made. Whoever owns the session drives its steps from a timer; no
// screen needs to exist for a drive to be guided.
#pragma once

#include "navigation/guidance/Announcer.h"
#include "navigation/session/DrivePace.h"
#include "navigation/session/GuidanceSnapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class GpsFix;
class MotionModel;
class RouteFinder;
class RouteFollower;
class RouteMonitor;

// A computed route, a route the monitor follows or a computation under way;
// a finished computation whose result is not taken yet counts as well.
bool routeInHand(const RouteFinder& finder, const RouteMonitor& monitor);
// The route finder's worker searches or is about to.
bool routeComputing(const RouteFinder& finder);

class NavigationSession : private AnnouncementListener {
public:
    // `follower` lets `monitor` follow the route finder's routes;
    // freeMotion answers whether the motion model glides free of the roads
    // (the adventure mode). All parts outlive the session.
    NavigationSession(GpsFix& fix, MotionModel& motion, RouteFollower& follower, RouteMonitor& monitor,
                      std::function<bool()> freeMotion);
    // A recording's player no longer waits for the session's steps.
    ~NavigationSession() override;
    NavigationSession(const NavigationSession&) = delete;
    NavigationSession& operator=(const NavigationSession&) = delete;

    // One step after `wallMs` of wall-clock time.
    void step(uint32_t wallMs);

    // Listeners hear every snapshot and every announcement in the order
    // they were added; a listener is added once.
    void addListener(GuidanceListener* listener);
    void removeListener(GuidanceListener* listener);
    // The last snapshot; null before the first step.
    const std::shared_ptr<const GuidanceSnapshot>& snapshot() const { return snapshot_; }

private:
    void publish(const PositionSample& fix, bool newReading, bool moved);
    void onAnnouncement(const RouteSegment* maneuver) override;
    // Tells each listener; one may leave the list while it hears.
    void tellListeners(const std::function<void(GuidanceListener&)>& tell);

    GpsFix& fix_;
    MotionModel& motion_;
    RouteFollower& follower_;
    RouteMonitor& monitor_;
    std::function<bool()> freeMotion_;
    DrivePace pace_;
    PositionSample last_;
    std::vector<GuidanceListener*> listeners_;
    std::shared_ptr<const GuidanceSnapshot> snapshot_;
};

}  // namespace korvel
