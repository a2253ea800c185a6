// The decelerating motion after a fling: a speed that decays along a cubic
// Bezier curve over at most 1500 ms, stepped every 25 ms on the
// application's timer service. Subclasses apply each step to their content.
#pragma once

#include "core/threading/TimerSlot.h"

#include <cstdint>

namespace korvel {

class ListScrollBar;

class KineticScroller {
public:
    static constexpr int32_t kDuration = 1500;
    static constexpr int32_t kTickMs = 25;
    // Flings slower than this (pixels per tick) do not start.
    static constexpr int32_t kMinimumSpeed = 8;

    KineticScroller() = default;
    virtual ~KineticScroller() = default;
    KineticScroller(const KineticScroller&) = delete;
    KineticScroller& operator=(const KineticScroller&) = delete;

    // Moves the content by delta; the value handed to onStep.
    virtual float applyStep(int /*delta*/) { return 0; }
    // True when the content moved.
    virtual bool onStep(float /*value*/) { return false; }
    virtual void onFinished() {}

    // Starts a motion of v pixels per tick in direction (+1 or -1).
    void start(int v, int direction);
    // One step of the motion; true while it keeps running.
    bool tick();
    // Ends the motion without finishing it: the press that stopped a fling
    // keeps it captured until its release.
    void stop() {
        speed = 0;
        timer_.cancel();
    }
    bool running() const { return speed != 0; }

    int32_t speed = 0;
    int32_t elapsed = 0;
    int32_t initialSpeed = 0;
    int32_t direction = 1;
    ListScrollBar* scrollBar = nullptr;

private:
    static void onTimer(uint32_t id, void* scroller);

    TimerSlot timer_;
};

}  // namespace korvel
