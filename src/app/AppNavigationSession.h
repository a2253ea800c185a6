// The program's navigation session and its clock: made once the routing
// exists, it steps the session at the period of the screens' tick from its
// own timer, so a drive is guided whether a map screen exists or not. The
// routing hears every step first (the vehicle for the drawing thread, the
// country, the routing state the drawing reads).
#pragma once

#include "core/threading/Stopwatch.h"
#include "core/threading/TimerSlot.h"
#include "navigation/session/NavigationSession.h"

#include <cstdint>

namespace korvel {

class AppRouting;
class GpsFix;

class AppNavigationSession {
public:
    // Both outlive the session; freeMotion as NavigationSession takes it.
    AppNavigationSession(GpsFix& fix, AppRouting& routing, std::function<bool()> freeMotion);
    ~AppNavigationSession();
    AppNavigationSession(const AppNavigationSession&) = delete;
    AppNavigationSession& operator=(const AppNavigationSession&) = delete;

    NavigationSession& session() { return session_; }

    // Arms the timer on the application's timer service; each of its
    // ticks is one step by the wall-clock time since the last.
    void start();
    // One step, as the timer takes it.
    void step();

private:
    static void onTimer(uint32_t id, void* self);

    AppRouting& routing_;
    NavigationSession session_;
    TimerSlot timer_;
    Stopwatch watch_;
};

}  // namespace korvel
