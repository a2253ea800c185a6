// The device's millisecond counter: monotonic, counted from an arbitrary
// start and wrapping after about 49.7 days. Tests swap in a fake source.
#pragma once

#include <cstdint>

namespace korvel::platform {

// Where the counter comes from; the default reads the monotonic system clock.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint32_t milliseconds() = 0;
};

class Clock {
public:
    // The current millisecond count.
    static uint32_t now();
    // Replaces the source of the counter; nullptr restores the system clock.
    // The caller keeps the source alive while it is installed.
    static void setSource(ClockSource* source);
};

}  // namespace korvel::platform
