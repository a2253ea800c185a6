/*
 * Waits on one event, then posts a tick to the main window; wake() and suspend() signal that event
 * to cut the wait short.
 */
#include "core/threading/WindowTimer.h"

#include <algorithm>

namespace korvel {

WindowTimer::WindowTimer(platform::MessageSink* mainWindow) : TimerThread("Timer", 8192, 4), mainWindow_(mainWindow) {}

WindowTimer::~WindowTimer() {
    stop();
}

bool WindowTimer::suspend() {
    // Suspending before the signal lets the woken run() see isSuspended() and post no tick.
    TimerThread::suspend();
    period_.signal();
    return true;
}

void WindowTimer::wake() {
    period_.signal();
}

void WindowTimer::run() {
    const int64_t milliseconds = std::max<int64_t>(waitTime().totalMicroseconds() / 1000, 1);
    period_.wait(static_cast<uint32_t>(milliseconds));
    if (!isSuspended() && mainWindow_ != nullptr && isRunning()) {
        mainWindow_->postMessage(platform::kTimerTickMessage, 0, 0);
    }
}

}  // namespace korvel
