/*
 * Runs both events and the timer's call through the subclass's handler into trigger(), which tells
 * them apart by fired_.
 */
#include "core/threading/ActionTimer.h"

namespace korvel {

ActionTimer::ActionTimer(ActionTarget* target) : target_(target) {}

bool ActionTimer::trigger(intptr_t a, intptr_t b) {
    if (target_ != nullptr) {
        target_->onEvent(a, b);
    }
    if (disabled_) {
        return false;
    }
    if (fired_) {
        timer_.cancel();
        return true;
    }
    // Later events find armed_ set and do not restart the period, so a steady stream cannot
    // postpone the action.
    if (!armed_) {
        armed_ = true;
        timer_.restart(period_, &ActionTimer::onTimer, this);
    }
    if (target_ != nullptr) {
        target_->commit();
    }
    return false;
}

void ActionTimer::onTimer(uint32_t /*id*/, void* actionTimer) {
    auto* self = static_cast<ActionTimer*>(actionTimer);
    self->fired_ = true;
    self->handleEvent(reinterpret_cast<intptr_t>(self), 1);
}

}  // namespace korvel
