#include "navigation/session/NavigationSession.h"

#include "navigation/guidance/RouteMonitor.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/RouteFollower.h"

#include <algorithm>

namespace korvel {

bool routeInHand(const RouteFinder& finder, const RouteMonitor& monitor) {
    return finder.currentRoute() != nullptr || monitor.stateFlags() != 0 ||
           finder.worker().state() != SearchState::Idle || finder.worker().isBusy();
}

bool routeComputing(const RouteFinder& finder) {
    const uint32_t state = finder.worker().state();
    return state == SearchState::Waiting || state == SearchState::Running || finder.worker().isBusy();
}

NavigationSession::NavigationSession(GpsFix& fix, MotionModel& motion, RouteFollower& follower, RouteMonitor& monitor,
                                     std::function<bool()> freeMotion)
    : fix_(fix), motion_(motion), follower_(follower), monitor_(monitor), freeMotion_(std::move(freeMotion)) {
    monitor_.setAnnouncementListener(this);
}

// Every reading is stepped through on its own, in the drive's time: the
// motion model first reaches the second the reading closes, then takes it;
// the receiver publishes the next once this one is taken, which a recording
// played faster than recorded is only once its second is driven. A lost fix
// stops the vehicle, unless a route is followed through a tunnel.
void NavigationSession::step(uint32_t wallMs) {
    const PositionSample fix = fix_.sample();
    const bool fresh = readingChanged(fix, last_);
    const bool lost = last_.hasFix() && !fix.hasFix();
    last_ = fix;
    const bool hasRoute = routeInHand(follower_.finder(), monitor_);
    const bool simulated = hasRoute && (monitor_.stateFlags() & MonitorState::Simulation);
    if (lost) {
        motion_.reset(hasRoute);
    }
    const uint32_t toReading = fresh ? pace_.reachReading(fix.pace) : 0;
    const uint32_t frameMs = pace_.frame(wallMs, fix.pace);
    const bool moves = fix.hasFix() || simulated;
    if (moves) {
        const bool free = freeMotion_ && freeMotion_();
        if (toReading > 0) {
            motion_.advance(toReading, false, free);
        }
        motion_.advance(frameMs, fresh, free);
    }
    if (hasRoute) {
        monitor_.setReading(fix, &motion_.record());
        follower_.step(toReading + frameMs, fix);
    } else {
        follower_.finder().takeTraffic();
    }
    if (pace_.readingDriven(fix.pace)) fix_.takeReading(fix.reading);
    publish(fix, fresh, moves);
}

NavigationSession::~NavigationSession() {
    monitor_.setAnnouncementListener(nullptr);
    // The monitor may outlive the motion model whose record it was handed.
    monitor_.setReading({}, nullptr);
    fix_.stopFollowing();
}

void NavigationSession::publish(const PositionSample& fix, bool newReading, bool moved) {
    auto snapshot = std::make_shared<GuidanceSnapshot>();
    snapshot->fix = fix;
    snapshot->newReading = newReading;
    snapshot->moved = moved;
    snapshot->match = motion_.record();
    snapshot->guidanceFlags = monitor_.stateFlags();
    if (snapshot->guidanceFlags != 0) {
        snapshot->guidance = monitor_.info();
    }
    snapshot->lanes = monitor_.laneRecord();
    snapshot->display = monitor_.takeDisplay();
    if (const RouteSegment* segment = monitor_.currentSegment(); segment != nullptr) {
        snapshot->routeMap = segment->entry;
    }
    snapshot_ = std::move(snapshot);
    tellListeners([this](GuidanceListener& listener) { listener.onGuidance(snapshot_); });
}

void NavigationSession::onAnnouncement(const RouteSegment* maneuver) {
    tellListeners([maneuver](GuidanceListener& listener) { listener.onAnnouncement(maneuver); });
}

void NavigationSession::tellListeners(const std::function<void(GuidanceListener&)>& tell) {
    // A listener may leave the list while it hears: walk a copy.
    const std::vector<GuidanceListener*> listeners = listeners_;
    for (GuidanceListener* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            tell(*listener);
        }
    }
}

void NavigationSession::addListener(GuidanceListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void NavigationSession::removeListener(GuidanceListener* listener) {
    std::erase(listeners_, listener);
}

}  // namespace korvel
