/*
 * Runs a fling as a chain of one-shot timers. start only stores the motion; the first tick has to
 * be called, and each tick moves the content and arms the next until the step falls below one
 * pixel, the content stops moving or the time is up.
 */
#include "ui/lists/KineticScroller.h"

#include "ui/elements/ListScrollBar.h"

namespace korvel {

void KineticScroller::start(int v, int dir) {
    speed = v;
    initialSpeed = v;
    elapsed = 0;
    direction = dir < 0 ? -1 : 1;
}

void KineticScroller::onTimer(uint32_t /*id*/, void* scroller) {
    static_cast<KineticScroller*>(scroller)->tick();
}

bool KineticScroller::tick() {
    // The minimum speed applies to the first tick only.
    if (elapsed < kDuration && speed != 0 && (elapsed != 0 || speed >= kMinimumSpeed)) {
        // The Bezier curve through (0, v), (v/4, v), (0, 0), (v, 0) in y:
        // v (1 - t)^2 (1 + 2t).
        const double t = double(elapsed) / kDuration;
        // With an initial speed of 40, t = 0 gives 40 pixels and t = 0.5 gives 40 * 0.25 * 2 = 20.
        const double b = double(initialSpeed) * (1 - t) * (1 - t) * (1 + 2 * t);
        const int step = int(b);
        elapsed += kTickMs;
        const bool moved = onStep(applyStep(direction * step));
        // speed is tested again because onStep may have called stop.
        if (speed != 0 && step >= 1 && moved) {
            if (scrollBar != nullptr) scrollBar->setPosition(true);
            timer_.restartOnce(kTickMs, &KineticScroller::onTimer, this);
            return true;
        }
        if (scrollBar != nullptr) scrollBar->setPosition(false);
        speed = 0;
        timer_.cancel();
        onFinished();
        return false;
    }
    elapsed = 0;
    speed = 0;
    timer_.cancel();
    onFinished();
    return false;
}

}  // namespace korvel
