// Forwards every event to its target at once and acts one period after the
// first event: the first event arms a timer, whose call makes the
// subclass's event handler see trigger() answer true.
#pragma once

#include "core/threading/TimerSlot.h"

#include <cstdint>

namespace korvel {

// Receives the events an action timer forwards.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    virtual void onEvent(intptr_t a, intptr_t b) = 0;
    virtual void commit() = 0;
};

class ActionTimer {
public:
    explicit ActionTimer(ActionTarget* target);
    virtual ~ActionTimer() = default;  // the slot cancels the armed timer
    ActionTimer(const ActionTimer&) = delete;
    ActionTimer& operator=(const ActionTimer&) = delete;

    // The subclass's event handler; it calls trigger() and acts on true.
    virtual void handleEvent(intptr_t a, intptr_t b) = 0;

    // Forwards (a, b) to the target; true when the period has passed and the
    // subclass should act now.
    bool trigger(intptr_t a, intptr_t b);
    // The timer's callback: hands (the action timer, 1) to its event handler.
    static void onTimer(uint32_t id, void* actionTimer);

protected:
    bool disabled_ = false;
    ActionTarget* target_;
    bool armed_ = false;
    TimerSlot timer_;
    uint32_t period_ = 1000;
    bool fired_ = false;
};

}  // namespace korvel
