/*
 * Checks the line routines of the canvas pixel by pixel: thin, dashed, two-colour, antialiased and
 * wide lines, the discs that close them, and the fixed-point root. Most tests draw on a white
 * frame and compare the set of changed pixels with one worked out by hand. The frame keeps its
 * content between calls, so a test that draws twice either repaints it white or expects the union.
 * The last tests cover lines that leave the surface.
 */
#include "graphics/CanvasFixture.h"

#include <cmath>

namespace korvel::test {
namespace {

using Points = std::set<std::pair<int, int>>;

// Strokes in opaque black, so a fully drawn pixel is exactly kBlack.
class LinesTest : public CanvasTest {
protected:
    LinesTest() { canvas.setStrokeColor(0xFF000000); }
};

TEST(FixedInvSqrtTest, MatchesTheReciprocalRoot) {
    EXPECT_EQ(fixedInvSqrt(0), 0u);
    EXPECT_EQ(fixedInvSqrt(1), 65536u);
    for (uint32_t n : {2u, 3u, 4u, 5u, 7u, 16u, 100u, 1000u, 12345u, 65536u, 1000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        const double expected = 65536.0 / std::sqrt(double(n));
        EXPECT_NEAR(double(fixedInvSqrt(n)), expected, std::max(2.0, expected * 0.002)) << n;
    }
}

TEST_F(LinesTest, ThinLineStepsAlongTheMajorAxis) {
    canvas.drawThinLine(0, 0, 3, 1);
    // One pixel per column, with the single row step in the middle. A line without length still
    // draws its one pixel.
    EXPECT_EQ(drawn(), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    std::fill(frame.begin(), frame.end(), kWhite);
    canvas.drawThinLine(5, 5, 5, 5);
    EXPECT_EQ(drawn(), (Points{{5, 5}}));
}

TEST_F(LinesTest, PatternLineFollowsTheDashPattern) {
    canvas.drawPatternLine(0, 0, 15, 0);
    Points expected;
    // The pattern is five pixels on and three off, so 5 to 7 and 13 to 15 stay white.
    for (int x : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12}) expected.insert({x, 0});
    EXPECT_EQ(drawn(), expected);
}

TEST_F(LinesTest, DashesStayAlignedWhenTheLineStartsOffTheSurface) {
    canvas.drawPatternLine(-3, 4, 12, 4);
    Points expected;
    // Dashes count from the true start at x = -3, highest bit first. Bits 3 and 4 land on x = 0
    // and 1, bits 8 to 12 on x = 5 to 9.
    for (int i = 0; i <= 15; ++i)
        if ((0x80000000u >> i) & 0xF8F8F8F8u && i - 3 >= 0) expected.insert({i - 3, 4});
    EXPECT_EQ(drawn(), expected);
}

TEST_F(LinesTest, TwoColourPatternAndWidePattern) {
    canvas.drawTwoColourPatternLine(0, 0, 7, 0, 0xFF000000, 0xFFFF0000);
    // The second colour fills the three pixels that a plain pattern leaves out.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(x, 0), kBlack);
    for (int x = 5; x < 8; ++x) EXPECT_EQ(at(x, 0), 0xF800);
    std::fill(frame.begin(), frame.end(), kWhite);
    canvas.penWidth = 3;
    canvas.drawWidePatternLine(0, 10, 7, 10);
    // The pen's three rows go down from y = 10, and the gap stays undrawn.
    EXPECT_EQ(drawn(), rect(0, 10, 4, 12));
}

TEST_F(LinesTest, AntialiasedLineStoresItsEndsAndBlendsBetween) {
    canvas.drawAntialiasedLine(2, 2, 12, 5);
    EXPECT_EQ(at(2, 2), kBlack);
    EXPECT_EQ(at(12, 5), kBlack);
    for (int x = 3; x < 12; ++x) {
        int touched = 0;
        for (int y = 0; y < 10; ++y) touched += at(x, y) != kWhite;
        // Each column between the ends blends one or two pixels, never a gap or a thicker spot.
        EXPECT_GE(touched, 1) << x;
        EXPECT_LE(touched, 2) << x;
    }
    std::fill(frame.begin(), frame.end(), kWhite);
    canvas.drawAntialiasedLine(3, 3, 8, 8);  // exact 45 degrees: stored
    for (int i = 3; i <= 8; ++i) EXPECT_EQ(at(i, i), kBlack);
}

TEST_F(LinesTest, DiscRadiusZeroAndOne) {
    canvas.fillDisc(5, 5, 0);
    EXPECT_EQ(drawn(), (Points{{5, 5}}));
    canvas.fillDisc(10, 10, 1);
    // Radius 1 is a plus without corners. The first disc is still in the frame.
    EXPECT_EQ(drawn(), (Points{{5, 5}, {10, 10}, {9, 10}, {11, 10}, {10, 9}, {10, 11}}));
}

TEST_F(LinesTest, OnePixelPenDrawsAThinLine) {
    canvas.penWidth = 1;
    canvas.thinLineAntialias = 0;
    canvas.drawLine(0, 0, 3, 1, true);
    EXPECT_EQ(drawn(), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
}

TEST_F(LinesTest, WideHorizontalLineCoversItsRowsAndEndDisc) {
    useFrame(64, 32);
    canvas.penWidth = 6;
    canvas.thinLineAntialias = 0;
    canvas.drawLine(10, 10, 50, 10, false);
    // Pen 6 reaches 3 rows to each side of y = 10, which makes seven rows, 7 to 13.
    Points expected = rect(10, 7, 50, 13);
    for (auto p : rect(47, 7, 53, 13))
        if ((p.first - 50) * (p.first - 50) + (p.second - 10) * (p.second - 10) <= 9 + 3) expected.insert(p);
    const Points got = drawn();
    for (auto p : rect(10, 7, 50, 13)) EXPECT_TRUE(got.count(p)) << p.first << "," << p.second;
    for (auto p : got) EXPECT_TRUE(expected.count(p)) << p.first << "," << p.second;
    EXPECT_FALSE(got.count({9, 10}));  // no disc at the start
    EXPECT_TRUE(got.count({53, 10}));  // the end disc
    EXPECT_FALSE(got.count({10, 6}));
    EXPECT_FALSE(got.count({10, 14}));
}

TEST_F(LinesTest, PerspectiveWidthFollowsTheRow) {
    useFrame(64, 64);
    canvas.penWidth = 8;
    canvas.thinLineAntialias = 0;
    canvas.perspectiveWidth = 1;
    // With slope 0 the row has no influence. Half of pen 8 is 4, so the line covers x = 28 to 36.
    canvas.perspectiveSlope = 0;
    canvas.perspectiveOffset = 4096;  // half the pen at every row
    canvas.drawLine(32, 10, 32, 50, false);
    EXPECT_EQ(at(28, 30), kBlack);
    EXPECT_EQ(at(36, 30), kBlack);
    EXPECT_EQ(at(27, 30), kWhite);
    EXPECT_EQ(at(37, 30), kWhite);
}

TEST_F(LinesTest, LinesPartlyOutsideDrawExactlyTheirVisiblePixels) {
    // The same line on a large surface and clipped by a small one.
    for (bool wide : {false, true}) {
        canvas.penWidth = wide ? 7 : 1;
        canvas.thinLineAntialias = 0;
        useFrame(96, 96);
        canvas.drawLine(20, 25, 80, 70, true);
        Points inside;
        for (auto p : drawn())
            if (p.first >= 30 && p.second >= 30 && p.first < 62 && p.second < 62)
                inside.insert({p.first - 30, p.second - 30});
        useFrame(32, 32);
        // Same line moved by 30, so the small surface shows columns and rows 30 to 61 of the large
        // one. Clipping must not shift the steps.
        canvas.drawLine(20 - 30, 25 - 30, 80 - 30, 70 - 30, true);
        EXPECT_EQ(drawn(), inside) << wide;
    }
}

TEST_F(LinesTest, ClipRectangleDoesNotLimitLines) {
    canvas.setClipRect({0, 0, 4, 4});
    canvas.drawThinLine(0, 10, 20, 10);
    // x = 20 lies far outside the clip rectangle, but only the surface bounds a line.
    EXPECT_EQ(at(20, 10), kBlack);
}

TEST_F(LinesTest, FarAwayAndHugeLinesEndQuickly) {
    canvas.penWidth = 9;
    // The ends are 4 billion apart, which overflows a 32-bit difference, and visiting each step
    // would take far too long.
    canvas.drawLine(-2000000000, -2000000000, 2000000000, 2000000000, true);
    canvas.drawPatternLine(-2000000000, 5, 2000000000, 5);
    canvas.drawAntialiasedLine(-2000000000, 7, 2000000000, 9);
    canvas.drawThinLine(5, -2000000000, 6, 2000000000);
    EXPECT_EQ(at(5, 5), kBlack);
    EXPECT_EQ(at(16, 16), kBlack);
}

}  // namespace
}  // namespace korvel::test
