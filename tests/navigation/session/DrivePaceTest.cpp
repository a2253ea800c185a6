// The drive's time: the wall clock at a recording's own pace; N times it for
// a recording played N times faster, but never past the second that the
// next reading opens, and the rest of that second once the reading comes.
#include <gtest/gtest.h>

#include "navigation/session/DrivePace.h"

namespace korvel::test {
namespace {

TEST(DrivePace, AtItsOwnPaceTheWallClockRuns) {
    DrivePace pace;
    EXPECT_EQ(pace.reachReading(1), 0u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(pace.frame(90, 1), 90u);
    EXPECT_EQ(pace.reachReading(1), 0u);
}

TEST(DrivePace, FasterPlaybackRunsOnTheRecordingsSeconds) {
    struct Step {
        bool reading;
        uint32_t wallMs;
        uint32_t toReading;
        uint32_t frameMs;
    };
    // Played 8 times faster: 90 ms of wall time are 720 ms of the drive.
    const Step steps[] = {
        {true, 90, 1000, 720},  // the first reading: nothing was handed out before it
        {false, 90, 0, 280},    // the second is full: the vehicle waits for the reading
        {false, 90, 0, 0},      // a late reading (a busy machine) holds it there
        {true, 90, 0, 720},     // the reading comes: the next second begins
        {true, 30, 280, 240},   // an early one: the rest of the second first
        {false, 500, 0, 760},
    };
    DrivePace pace;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.reading << " " << s.wallMs);
        EXPECT_EQ(s.reading ? pace.reachReading(8) : 0u, s.toReading);
        EXPECT_EQ(pace.frame(s.wallMs, 8), s.frameMs);
    }
}

}  // namespace
}  // namespace korvel::test
