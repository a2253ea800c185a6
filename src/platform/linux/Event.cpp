/*
 * An event that resets itself: a signal stays set until one wait takes it, and signals given
 * before that count as one.
 */
#include "platform/Event.h"

#include <chrono>

namespace korvel::platform {

void Event::signal() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

void Event::reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    signalled_ = false;
}

bool Event::wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (milliseconds == kWaitForever) {
        changed_.wait(hold, [this] { return signalled_; });
    } else if (!changed_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return signalled_; })) {
        return false;
    }
    // Cleared under the same lock that saw it set, so one signal releases one waiter.
    signalled_ = false;
    return true;
}

}  // namespace korvel::platform
