#include "screens/map/HighlightPulse.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

// At 100 ms ticks the pulse climbs from dark green to pale green in 11
// ticks, slow at first (6 of 100 in the first tick), then turns and falls
// the same way back in 11 more.
TEST(HighlightPulseTest, RisesAndFallsInElevenTicksEachWay) {
    HighlightPulse pulse;
    pulse.start();
    const std::vector<int> reds = {6, 17, 32, 48, 64, 77, 87, 93, 97, 99, 100};
    const std::vector<int> greens = {156, 168, 184, 201, 217, 231, 241, 248, 252, 254, 255};
    for (size_t i = 0; i < reds.size(); ++i) {
        const HighlightColour c = pulse.step(100);
        EXPECT_EQ(c.red, reds[i]) << "tick " << i + 1;
        EXPECT_EQ(c.green, greens[i]) << "tick " << i + 1;
        EXPECT_EQ(c.blue, c.red) << "tick " << i + 1;
    }
    EXPECT_FALSE(pulse.falling()) << "the turn comes with the next tick";
    // Falling mirrors the climb: the first step takes 6 off the top.
    EXPECT_EQ(pulse.step(100), (HighlightColour{94, 249, 94}));
    EXPECT_TRUE(pulse.falling());
    for (int i = 0; i < 10; ++i) pulse.step(100);
    EXPECT_EQ(pulse.colour(), HighlightPulse::kLow);
    pulse.step(100);
    EXPECT_FALSE(pulse.falling()) << "and climbs again";
}

// The pace follows the time that passed, not the number of ticks: one long
// tick (a busy machine) jumps ahead, never past the end colour.
TEST(HighlightPulseTest, FollowsTheElapsedTimeAndNeverOvershoots) {
    HighlightPulse slow, late;
    slow.start();
    late.start();
    slow.step(50);
    EXPECT_EQ(slow.colour().red, 3);
    EXPECT_EQ(late.step(2000).red, 100) << "the whole way in one step";
    EXPECT_EQ(late.colour(), HighlightPulse::kHigh);
    // A stopped clock leaves the colour where it is.
    HighlightPulse still;
    still.start();
    EXPECT_EQ(still.step(0), (HighlightColour{0, 150, 0}));
    // Restarting goes back to the dark green, rising.
    late.start();
    EXPECT_EQ(late.colour(), HighlightPulse::kLow);
    EXPECT_FALSE(late.falling());
}

}  // namespace
}  // namespace korvel
