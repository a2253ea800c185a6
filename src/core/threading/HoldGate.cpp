#include "core/threading/HoldGate.h"

#include <chrono>

namespace korvel {

void HoldGate::hold(bool held) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        held_ = held;
    }
    released_.notify_all();
}

void HoldGate::pass(const std::atomic<bool>& abort) {
    // The abort flag is no condition the release can signal: it is looked
    // at between short waits, so that giving the job up ends the wait.
    constexpr auto kAbortLook = std::chrono::milliseconds(20);
    std::unique_lock<std::mutex> guard(lock_);
    while (held_ && !abort.load()) released_.wait_for(guard, kAbortLook);
}

}  // namespace korvel
