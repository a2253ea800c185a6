/*
 * Steps a navigation session from a repeating timer, handing it the time measured since the
 * previous step, while the routing listens from construction to destruction.
 */
#include "app/AppNavigationSession.h"

#include "app/AppRouting.h"
#include "ui/TickReceiver.h"

namespace korvel {

AppNavigationSession::AppNavigationSession(GpsFix& fix, AppRouting& routing, std::function<bool()> freeMotion)
    : routing_(routing), session_(fix, routing.motion(), routing.follower(), routing.monitor(), std::move(freeMotion)) {
    session_.addListener(&routing_);
}

AppNavigationSession::~AppNavigationSession() {
    session_.removeListener(&routing_);
}

void AppNavigationSession::start() {
    // Starts a fresh measurement, so the first step leaves out the time before this call.
    watch_.lap();
    timer_.restart(TickReceiver::kTickPeriod, &AppNavigationSession::onTimer, this);
}

void AppNavigationSession::step() {
    session_.step(uint32_t(watch_.lap() / 1000));
}

void AppNavigationSession::onTimer(uint32_t /*id*/, void* self) {
    static_cast<AppNavigationSession*>(self)->step();
}

}  // namespace korvel
