// A moment or a span as (seconds, microseconds) from the millisecond
// counter, microseconds kept in [0, 1000000) after every addition.
#pragma once

#include <cstdint>

namespace korvel {

struct TimeValue {
    int32_t seconds = 0;
    int32_t microseconds = 0;

    static TimeValue fromMilliseconds(uint32_t ms);
    // The millisecond counter now.
    static TimeValue now();

    int64_t totalMicroseconds() const { return int64_t{seconds} * 1000000 + microseconds; }
    TimeValue& operator+=(const TimeValue& other);
    friend TimeValue operator+(TimeValue a, const TimeValue& b) { return a += b; }
    friend TimeValue operator-(const TimeValue& a, const TimeValue& b);
    friend bool operator==(const TimeValue& a, const TimeValue& b) = default;
    // Seconds first, then microseconds.
    friend bool operator<(const TimeValue& a, const TimeValue& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.microseconds < b.microseconds;
    }
};

}  // namespace korvel
