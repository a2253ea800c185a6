/*
 * Splits the millisecond counter into seconds and microseconds and passes each sum or difference
 * through normalise, which operator< needs to compare field by field.
 */
#include "core/threading/TimeValue.h"

#include "platform/Clock.h"

namespace korvel {
namespace {

void normalise(TimeValue& value) {
    while (value.microseconds >= 1000000) {
        value.microseconds -= 1000000;
        ++value.seconds;
    }
    // {5, 200000} minus {3, 700000} is first {2, -500000}, then {1, 500000}; minus half a second
    // is held as {-1, 500000}.
    while (value.microseconds < 0) {
        value.microseconds += 1000000;
        --value.seconds;
    }
}

}  // namespace

TimeValue TimeValue::fromMilliseconds(uint32_t ms) {
    return TimeValue{static_cast<int32_t>(ms / 1000), static_cast<int32_t>((ms % 1000) * 1000)};
}

TimeValue TimeValue::now() {
    return fromMilliseconds(platform::Clock::now());
}

TimeValue& TimeValue::operator+=(const TimeValue& other) {
    seconds += other.seconds;
    microseconds += other.microseconds;
    normalise(*this);
    return *this;
}

TimeValue operator-(const TimeValue& a, const TimeValue& b) {
    TimeValue difference{a.seconds - b.seconds, a.microseconds - b.microseconds};
    normalise(difference);
    return difference;
}

}  // namespace korvel
