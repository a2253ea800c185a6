/*
 * Looks up the timer service on each call and keeps the id addTimer gave, with 0 for no timer.
 */
#include "core/threading/TimerSlot.h"

namespace korvel {

TimerSlot::~TimerSlot() {
    cancel();
}

uint32_t TimerSlot::restartOnce(uint32_t milliseconds, TimerCallback callback, void* argument) {
    return arm(milliseconds, 0, callback, argument);
}

uint32_t TimerSlot::restart(uint32_t milliseconds, TimerCallback callback, void* argument) {
    return arm(milliseconds, kTimerRepeat, callback, argument);
}

uint32_t TimerSlot::arm(uint32_t milliseconds, uint32_t flags, TimerCallback callback, void* argument) {
    // The old timer goes first: once id_ is overwritten, nothing here could cancel it, and it
    // could still call back with its argument.
    cancel();
    TimerThread* timer = appTimer();
    id_ = timer != nullptr ? timer->addTimer(milliseconds, flags, callback, argument) : 0;
    return id_;
}

void TimerSlot::cancel() {
    TimerThread* timer = appTimer();
    if (id_ != 0 && timer != nullptr) {
        cancelTimers(timer, id_);
        id_ = 0;
    }
}

}  // namespace korvel
