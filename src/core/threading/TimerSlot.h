// A member that owns at most one armed timer of the application's timer
// service; arming again or destroying the slot cancels the previous one.
#pragma once

#include "core/threading/TimerThread.h"

#include <cstdint>

namespace korvel {

class TimerSlot {
public:
    TimerSlot() = default;
    virtual ~TimerSlot();
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;

    // Arms a one-shot timer in place of the slot's; its id, 0 when the
    // application has no timer service.
    uint32_t restartOnce(uint32_t milliseconds, TimerCallback callback, void* argument);
    // The same with a repeating timer.
    uint32_t restart(uint32_t milliseconds, TimerCallback callback, void* argument);
    void cancel();
    uint32_t id() const { return id_; }

private:
    uint32_t arm(uint32_t milliseconds, uint32_t flags, TimerCallback callback, void* argument);

    uint32_t id_ = 0;
};

}  // namespace korvel
