// An auto-reset event: a signal wakes one wait and is consumed by it; a
// signal with nobody waiting stays set until the next wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace korvel::platform {

// Time-out that never expires.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void signal();
    void reset();
    // Waits up to `milliseconds` (real time) for the signal and consumes it;
    // false when the time ran out first.
    bool wait(uint32_t milliseconds = kWaitForever);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace korvel::platform
