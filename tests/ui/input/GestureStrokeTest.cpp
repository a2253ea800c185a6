#include "support/FakeClock.h"
#include "ui/input/GestureStroke.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

// Records the points 20 ms apart, as the stack does on press, moves and release.
Swipe classifyStroke(const std::vector<UIPoint>& points, int stepMs = 20) {
    test::FakeClock clock;
    GestureStroke stroke;
    for (const UIPoint& p : points) {
        stroke.addPoint(p);
        clock.advance(stepMs);
    }
    Swipe swipe;
    stroke.classify(swipe);
    return swipe;
}

// A straight stroke from (x0, y0) by (dx, dy) in `steps` equal moves.
std::vector<UIPoint> straight(int x0, int y0, int dx, int dy, int steps = 5) {
    std::vector<UIPoint> points;
    for (int i = 0; i <= steps; ++i) {
        points.push_back({x0 + dx * i / steps, y0 + dy * i / steps});
    }
    return points;
}

TEST(GestureStroke, ExtentThresholdsAndDirections) {
    struct Case {
        const char* what;
        std::vector<UIPoint> points;
        int direction;
    };
    const Case cases[] = {
        {"49 px right", straight(100, 100, 49, 0), kSwipeNone},
        {"50 px right", straight(100, 100, 50, 0), kSwipeRight},
        {"50 px left", straight(200, 100, -50, 0), kSwipeLeft},
        {"14 px down, slanted", straight(100, 100, 2, 14), kSwipeNone},
        {"15 px down, slanted", straight(100, 100, 2, 15), kSwipeDown},
        {"15 px up, slanted", straight(100, 100, -2, -15), kSwipeUp},
        {"straight down on one column", straight(100, 100, 0, 15), kSwipeDown},
        {"straight up on one column", straight(100, 100, 0, -40), kSwipeUp},
        {"14 px on one column", straight(100, 100, 0, 14), kSwipeNone},
        // m = 1 counts as horizontal; 60 px right then wins over 60 px down.
        {"45 degrees", straight(100, 100, 60, 60), kSwipeRight},
        // Too short for horizontal, but its slope is flat, so the vertical
        // extent of the fitted line decides: 40 * 0.5 = 20 px down.
        {"flat and short", straight(100, 100, 40, 20), kSwipeDown},
        {"one point", {{50, 50}}, kSwipeNone},
        {"press and release on one point", {{50, 50}, {50, 50}}, kSwipeNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyStroke(c.points).direction, c.direction) << c.what;
    }
}

TEST(GestureStroke, SpeedComesFromTheLastSegments) {
    // Six points 10 px and 20 ms apart: 500 px/s.
    const Swipe swipe = classifyStroke(straight(0, 0, 50, 0));
    EXPECT_EQ(swipe.direction, kSwipeRight);
    EXPECT_EQ(swipe.speed, 500);
    EXPECT_EQ(swipe.start, (UIPoint{0, 0}));
    EXPECT_EQ(swipe.end, (UIPoint{50, 0}));
    // Two points: the displacement over the whole time, 80 px in 40 ms.
    EXPECT_EQ(classifyStroke({{0, 0}, {80, 0}}, 40).speed, 2000);
}

TEST(GestureStroke, StrokesWithoutTimeAreRejected) {
    EXPECT_EQ(classifyStroke(straight(0, 0, 100, 0), 0).direction, kSwipeNone);
    EXPECT_EQ(classifyStroke({{0, 0}, {100, 0}}, 0).direction, kSwipeNone);
}

TEST(GestureStroke, ALongStrokeFarFromTheOriginStillFits) {
    // Sums of x * x over thousands of points beyond 32 bits.
    std::vector<UIPoint> points;
    for (int i = 0; i < 4000; ++i) {
        points.push_back({40000 + i, 30000 + i / 4});
    }
    const Swipe swipe = classifyStroke(points, 1);
    EXPECT_EQ(swipe.direction, kSwipeRight);
    EXPECT_EQ(swipe.speed, 1000);
}

TEST(GestureStroke, RepeatedPointsAreIgnoredAndClearStartsAfresh) {
    test::FakeClock clock;
    GestureStroke stroke;
    stroke.addPoint({1, 1});
    clock.advance(30);
    stroke.addPoint({1, 1});
    stroke.addPoint({5, 1});
    ASSERT_EQ(stroke.points().size(), 2u);
    EXPECT_EQ(stroke.points()[1].dx, 4);
    EXPECT_EQ(stroke.points()[1].dt, 30);
    EXPECT_EQ(stroke.totalTime(), 30u);
    stroke.clear();
    EXPECT_TRUE(stroke.points().empty());
    EXPECT_EQ(stroke.totalTime(), 0u);
    stroke.addPoint({9, 9});
    EXPECT_EQ(stroke.points()[0].dt, 0);
}

}  // namespace
}  // namespace korvel
