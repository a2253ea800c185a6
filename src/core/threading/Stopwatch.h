// Elapsed time in microseconds (with the millisecond counter's resolution),
// by laps or accumulated.
#pragma once

#include "core/threading/TimeValue.h"

#include <cstdint>

namespace korvel {

class Stopwatch {
public:
    // Starts afresh; the millisecond counter.
    uint32_t start();
    // Microseconds since the last lap (0, starting it, when stopped).
    int64_t lap();
    // Adds the time since the mark to the total; the mark stays.
    void accumulate();
    // The accumulated microseconds; a running stopwatch accumulates first.
    int64_t stop();
    bool isRunning() const { return running_; }

private:
    TimeValue mark_;
    TimeValue total_;
    bool running_ = false;
};

}  // namespace korvel
