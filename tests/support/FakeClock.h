// A millisecond counter that only moves when the test says so. While the
// object lives it replaces the system clock for platform::Clock::now().
#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>

namespace korvel::test {

class FakeClock : public platform::ClockSource {
public:
    // Starts far from 0 so that no time value of the code under test is 0.
    explicit FakeClock(uint32_t startMs = 1000000);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t milliseconds() override { return now_.load(); }
    void set(uint32_t ms) { now_.store(ms); }
    // Moves the counter by `deltaMs` (negative for a jump back).
    void advance(int64_t deltaMs) { now_.store(static_cast<uint32_t>(now_.load() + deltaMs)); }

private:
    std::atomic<uint32_t> now_;
};

}  // namespace korvel::test
