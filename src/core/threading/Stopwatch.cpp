/*
 * Turns readings of the millisecond counter into spans from mark_, which start() sets and lap()
 * moves, and sums them in total_.
 */
#include "core/threading/Stopwatch.h"

#include "platform/Clock.h"

namespace korvel {

uint32_t Stopwatch::start() {
    const uint32_t ms = platform::Clock::now();
    running_ = true;
    mark_ = TimeValue::fromMilliseconds(ms);
    total_ = TimeValue{};
    return ms;
}

int64_t Stopwatch::lap() {
    if (!running_) {
        start();
        return 0;
    }
    const TimeValue now = TimeValue::now();
    const TimeValue elapsed = now - mark_;
    total_ += elapsed;
    mark_ = now;
    return elapsed.totalMicroseconds();
}

void Stopwatch::accumulate() {
    total_ += TimeValue::now() - mark_;
}

// Laps of 300 and 200 ms and a stop 100 ms later give 600000.
int64_t Stopwatch::stop() {
    if (running_) {
        accumulate();
        running_ = false;
    }
    return total_.totalMicroseconds();
}

}  // namespace korvel
