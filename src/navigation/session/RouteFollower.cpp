#include "navigation/session/RouteFollower.h"

#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteGuidance.h"

#include <memory>

namespace korvel {

namespace {

constexpr uint32_t kEventMask =
    RouteEvent::FollowRoute | RouteEvent::StopGuidance | RouteEvent::HaltSimulation | RouteEvent::GuideToPoint;

}  // namespace

RouteFollower::RouteFollower(RouteFinder& finder, RouteGuidance& guidance)
    : RouteListener(kEventMask), finder_(finder), guidance_(guidance) {
    paired_ = guidance_.pairWith(&finder_);
    if (paired_) {
        finder_.setGuidance(&guidance_);
        finder_.addListener(this);
    }
}

RouteFollower::~RouteFollower() {
    if (paired_) {
        finder_.removeListener(this);
        finder_.setGuidance(nullptr);
        guidance_.pairWith(nullptr);
    }
}

void RouteFollower::onRouteEvent(const RouteEventRecord& record) {
    switch (record.event) {
        case RouteEvent::FollowRoute:
            followPublished(record.flag);
            break;
        case RouteEvent::StopGuidance:
            stopGuidance();
            break;
        case RouteEvent::HaltSimulation:
            haltSimulation();
            break;
        case RouteEvent::GuideToPoint:
            guideTo(record.direct);
            break;
        default:
            break;
    }
}

// With a fix the new route is guided at once; without one it is shown, and
// a simulation halted for it goes on driving unless it still waited to start.
void RouteFollower::followPublished(bool withFix) {
    const std::shared_ptr<const Route> route = finder_.currentRoute();
    if (withFix) {
        guidance_.startGuidance(*route);
    } else {
        guidance_.simulateRoute(*route);
        const uint8_t saved = guidance_.savedStateFlags();
        if ((saved & GuidanceState::Simulating) && !(saved & GuidanceState::WaitingToStart)) {
            guidance_.startSimulation();
        }
    }
    guidance_.setSavedStateFlags(0);
}

void RouteFollower::haltSimulation() {
    if (guidance_.stateFlags() & GuidanceState::Simulating) {
        guidance_.setSavedStateFlags(guidance_.stateFlags());
        guidance_.stopGuidance();
    }
}

void RouteFollower::stopGuidance() {
    guidance_.stopGuidance();
    guidance_.setSavedStateFlags(0);
}

// Without a fix the simulated drive waits for the user to start it: the
// screen shows its waiting values (the straight distance, the no-fix status
// line) while it asks.
void RouteFollower::guideTo(const DirectTarget& direct) {
    if (direct.fromFix) {
        guidance_.startDirectGuidance(direct.start, direct.target);
    } else {
        guidance_.simulateDirect(direct.start, direct.target);
        guidance_.refreshGuidanceInfo();
    }
}

void RouteFollower::step(uint32_t elapsedMs, const PositionSample& fix) {
    if (!finder_.step(elapsedMs) || !paired_) {
        return;
    }
    if (guidance_.stateFlags() & GuidanceState::Direct) {
        followDirect(elapsedMs, fix);
    } else {
        followRoute(elapsedMs, fix);
    }
}

// A simulated drive to a direct destination turns real at the first fix.
void RouteFollower::followDirect(uint32_t elapsedMs, const PositionSample& fix) {
    if ((guidance_.stateFlags() & GuidanceState::Simulating) && fix.quality >= 2) {
        guidance_.startDirectGuidance(fix.position, guidance_.directDestination());
    }
    guidance_.update(elapsedMs);
    if (guidance_.takeArrival()) {
        finder_.onItineraryPosition();
    }
}

// A route shown or simulated without a fix is guided from the first fix on;
// the finder hears where that fix is, which tells its re-route policy
// whether the vehicle set out far from the route's origin.
void RouteFollower::followRoute(uint32_t elapsedMs, const PositionSample& fix) {
    const std::shared_ptr<const Route> route = finder_.currentRoute();
    if (!route) {
        return;
    }
    if ((guidance_.stateFlags() & (GuidanceState::Simulating | GuidanceState::WaitingToStart)) && fix.quality >= 2) {
        finder_.noteGuidanceStart(fix.position);
        guidance_.startGuidance(*route);
    }
    guidance_.update(elapsedMs);
    if (guidance_.takeArrival()) {
        finder_.onItineraryPosition();
        return;
    }
    finder_.noteGuidedSegment(guidance_.currentSegment());
}

}  // namespace korvel
