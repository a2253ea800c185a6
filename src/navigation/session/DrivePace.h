// The time the navigation session steps the motion model and the route monitor by.
// A receiver, or a recording at its own pace, runs on the wall clock. A
// recording played N times faster runs on the recording's own time: N times
// the wall time, a second for each reading, and never more than that second
// past the last reading; the next reading is asked for once that second is
// driven. The recording is thus stepped by the drive's clock: a busy machine
// makes the drive slower, never different.
#pragma once

#include <cstdint>

namespace korvel {

class DrivePace {
public:
    // A recording's readings lie a second apart.
    static constexpr uint32_t kReadingMs = 1000;

    // The drive time up to a new reading: what is left of the second of
    // the reading before (nothing at the wall clock's pace).
    uint32_t reachReading(uint32_t pace);
    // The drive time of one frame of `wallMs` at `pace`.
    uint32_t frame(uint32_t wallMs, uint32_t pace);
    // Whether the drive has reached the end of the last reading's second:
    // at a recording's faster pace the next reading is wanted only then.
    bool readingDriven(uint32_t pace) const { return pace <= 1 || sinceReading_ >= kReadingMs; }

private:
    // Drive time handed out since the last reading.
    uint32_t sinceReading_ = 0;
};

}  // namespace korvel
