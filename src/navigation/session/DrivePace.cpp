/*
 * Splits each recorded second between the frames and the arrival of the next reading, using one
 * counter.
 */
#include "navigation/session/DrivePace.h"

#include <algorithm>

namespace korvel {

uint32_t DrivePace::reachReading(uint32_t pace) {
    const uint32_t rest = pace > 1 ? kReadingMs - std::min(sinceReading_, kReadingMs) : 0;
    sinceReading_ = 0;
    return rest;
}

uint32_t DrivePace::frame(uint32_t wallMs, uint32_t pace) {
    if (pace <= 1) return wallMs;
    const uint32_t room = kReadingMs - std::min(sinceReading_, kReadingMs);
    // At pace 10 a 30 ms frame gives 300 ms, or 200 once 800 are driven.
    const uint32_t ms = uint32_t(std::min<uint64_t>(uint64_t(wallMs) * pace, room));
    sinceReading_ += ms;
    return ms;
}

}  // namespace korvel
