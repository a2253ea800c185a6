// Measures how long nobody has touched the device and, once the idle time
// the user set has passed, calls the application's screensaver starter. A
// one-shot timer on the application's timer service that input re-arms
// while the screensaver is switched on. The timer service runs the starter
// on the user-interface thread.
#pragma once

#include "core/threading/TimerThread.h"
#include "screens/info/InfoHost.h"

#include <cstdint>
#include <string>

namespace korvel {

class ScreensaverTimer {
public:
    static constexpr uint32_t kDefaultIdleTime = 120000;
    // The longest idle time in seconds that fits the timer in milliseconds.
    static constexpr long kMaxIdleSeconds = 2147483;

    // Reads the idle time once: a changed setting takes effect with a new
    // instance.
    explicit ScreensaverTimer(InfoHost& host);
    // Cancels a pending timer.
    ~ScreensaverTimer();
    ScreensaverTimer(const ScreensaverTimer&) = delete;
    ScreensaverTimer& operator=(const ScreensaverTimer&) = delete;

    // The idle time in milliseconds of a stored idle time text (whole
    // seconds); 120000 for a missing, unreadable, zero or negative value.
    static uint32_t idleTimeFrom(const std::string& seconds);

    // Arms the starter with its argument after the idle time, in place of a
    // pending timer.
    void start(TimerCallback starter, void* argument);
    // With the screensaver switched on: re-arms the starter of the last start.
    void restart();
    // Input arrived: with the screensaver switched on, restart and clear
    // the active flag.
    void onUserActivity();
    // Cancels a pending timer; harmless when none is pending.
    void cancel();

    uint32_t idleTime() const { return idleTime_; }
    uint32_t timerId() const { return timerId_; }
    bool active = false;

private:
    static void expired(uint32_t id, void* self);
    void arm();

    InfoHost& host_;
    uint32_t idleTime_;
    uint32_t timerId_ = 0;
    TimerCallback starter_ = nullptr;
    void* argument_ = nullptr;
};

}  // namespace korvel
