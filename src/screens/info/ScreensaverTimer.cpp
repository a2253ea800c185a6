/*
 * Runs a starter callback after a stretch without input. start() stores the callback and arm()
 * replaces the pending timer; onUserActivity() arms it again through restart(), and expired() ends
 * the cycle until the next arming.
 */
#include "screens/info/ScreensaverTimer.h"

#include <cerrno>
#include <cstdlib>

namespace korvel {

ScreensaverTimer::ScreensaverTimer(InfoHost& host) : host_(host), idleTime_(idleTimeFrom(host.screensaverIdleTime())) {}

ScreensaverTimer::~ScreensaverTimer() {
    cancel();
}

uint32_t ScreensaverTimer::idleTimeFrom(const std::string& seconds) {
    const char* text = seconds.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it, so an old ERANGE must be cleared first.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || value <= 0) return kDefaultIdleTime;
    // "90" gives 90000; "3000000" is cut to 2147483 and gives 2147483000, which still fits a
    // signed 32-bit count.
    if (errno == ERANGE || value > kMaxIdleSeconds) value = kMaxIdleSeconds;
    return uint32_t(value) * 1000;
}

void ScreensaverTimer::start(TimerCallback starter, void* argument) {
    starter_ = starter;
    argument_ = argument;
    arm();
}

void ScreensaverTimer::restart() {
    if (!host_.screensaverOn() || starter_ == nullptr) return;
    arm();
}

void ScreensaverTimer::onUserActivity() {
    if (!host_.screensaverOn()) return;
    restart();
    active = false;
}

void ScreensaverTimer::arm() {
    cancel();
    TimerThread* timer = appTimer();
    if (timer == nullptr) return;
    timerId_ = timer->addTimer(idleTime_, 0, &ScreensaverTimer::expired, this);
}

void ScreensaverTimer::expired(uint32_t id, void* self) {
    auto* timer = static_cast<ScreensaverTimer*>(self);
    // The one-shot timer is spent: nothing is pending any more.
    if (timer->timerId_ == id) timer->timerId_ = 0;
    // The id is cleared before this call, so a starter that arms the timer again keeps its new id.
    if (timer->starter_ != nullptr) timer->starter_(id, timer->argument_);
}

void ScreensaverTimer::cancel() {
    if (timerId_ == 0) return;
    if (TimerThread* timer = appTimer()) cancelTimers(timer, timerId_);
    timerId_ = 0;
}

}  // namespace korvel
