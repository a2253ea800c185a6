/*
 * Checks text drawn as seven-bar digits by rendering into a small buffer of 16-bit pixels and
 * probing single points. The fixture sets the cell size, bar thickness and colours; draw and
 * measure take a printf-like format with its arguments. The buffer starts with a value that
 * differs from both the lit and the unlit colour, so untouched pixels can be told apart. Cells
 * follow each other at the digit width plus a gap derived from that width.
 */
#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/SevenSegmentText.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

constexpr uint16_t kBackground = 0x0841;
// The low 16 bits hold the RGB565 colour and the top byte the mixing weight.
constexpr uint32_t kLit = 0x0000FFFF;  // white, weight 0: overwrites
constexpr uint32_t kUnlit = 0x00001234;

struct SevenSegment : ::testing::Test {
    SevenSegment() {
        canvas.resize(kWidth, kHeight);
        canvas.setPixels(pixels.data());
        digits.canvas = &canvas;
        digits.digitWidth = 22;
        digits.digitHeight = 40;
        digits.thickness = 4;
        digits.onColour = kLit;
        digits.offColour = kUnlit;
    }
    // Rows lie one after another, so (11, 1) is element 211. There is no range check; callers must
    // stay inside 200 by 60.
    uint16_t at(int x, int y) const { return pixels[size_t(y) * kWidth + size_t(x)]; }
    int count(uint16_t colour) const { return int(std::count(pixels.begin(), pixels.end(), colour)); }

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 60;
    // Declared before the canvas, which draws through a raw pointer into this storage, so the
    // vector must not be resized.
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kWidth) * kHeight, kBackground);
    RasterCanvas canvas{""};
    SevenSegmentText digits;
};

TEST_F(SevenSegment, TheGapFollowsTheDigitWidthAndIsEven) {
    for (const auto& [width, gap] : {std::pair{22, 4}, {27, 4}, {28, 6}, {33, 6}}) {
        digits.digitWidth = width;
        // The width is a plain field, so the gap is derived again after it changes; it steps from
        // 4 to 6 between 27 and 28.
        digits.updateGap();
        EXPECT_EQ(digits.gap(), gap) << width;
    }
}

TEST_F(SevenSegment, LitBarsOfTheDigits) {
    // Probes near the middle of each bar of a cell at (0, 0), W 22, H 40.
    struct Probe {
        int bit, x, y;
    };
    const Probe probes[] = {{0x40, 11, 1}, {0x20, 20, 10}, {0x10, 20, 30}, {0x08, 11, 38},
                            {0x04, 1, 30}, {0x02, 1, 10},  {0x01, 11, 20}};
    // Lit bars of the digits 0 to 9, using the bits of the probes: 1 is 0x30, the two right bars,
    // and 7 is 0x70, those plus the top bar.
    const int masks[] = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0x7F, 0x7B};
    for (int digit = 0; digit <= 9; ++digit) {
        // Unlit bars are not drawn here, so without the refill the previous digit's bars would
        // remain.
        std::fill(pixels.begin(), pixels.end(), kBackground);
        digits.draw(0, 0, "%d", {digit});
        for (const Probe& p : probes) {
            const bool lit = (masks[digit] & p.bit) != 0;
            EXPECT_EQ(at(p.x, p.y) == uint16_t(kLit), lit) << digit << " bar " << p.bit;
        }
    }
}

TEST_F(SevenSegment, BlankCellsDrawOnlyUnlitBarsWhenAsked) {
    // The width of 4 puts three spaces before the 7, so its cell starts at 3 * 26 = 78.
    digits.draw(0, 0, "%4d", {7});
    const int step = 22 + 4;
    for (int x = 0; x < 3 * step; ++x) {
        for (int y = 0; y < 40; ++y) ASSERT_EQ(at(x, y), kBackground) << x << "," << y;
    }
    EXPECT_EQ(at(3 * step + 11, 1), uint16_t(kLit));  // the 7's top bar
    EXPECT_EQ(at(3 * step + 11, 20), kBackground);    // its middle bar is off

    std::fill(pixels.begin(), pixels.end(), kBackground);
    digits.drawUnlit = true;
    digits.draw(0, 0, "%4d", {7});
    EXPECT_EQ(at(11, 1), uint16_t(kUnlit));
    EXPECT_EQ(at(3 * step + 11, 20), uint16_t(kUnlit));
}

TEST_F(SevenSegment, WeightsOverwriteOrMix) {
    digits.onColour = 0x00000000;  // black, weight 0
    digits.draw(0, 0, "8", {});
    EXPECT_EQ(at(11, 1), 0);
    std::fill(pixels.begin(), pixels.end(), 0x0000);
    digits.onColour = 0x8000FFFF;  // white at half weight over black
    digits.draw(0, 0, "8", {});
    // Half of the full channel values 31, 63 and 31, rounded down.
    EXPECT_EQ(at(11, 1), uint16_t((15 << 11) | (31 << 5) | 15));
}

TEST_F(SevenSegment, CellsReachingOutsideTheCanvasAreClipped) {
    digits.digitWidth = 60;
    digits.digitHeight = 200;  // taller than the canvas
    digits.thickness = 10;
    // This row starts beyond the left and top edges, the next runs over the right and bottom ones.
    // The dashed lines below do the same, one of them on row 70 of a canvas 60 high.
    digits.draw(-40, -70, "%d", {88888888});
    digits.draw(150, 30, "8.8'8\"8o", {});
    EXPECT_GT(count(uint16_t(kLit)), 0);
    EXPECT_EQ(pixels.size(), size_t(kWidth) * kHeight);  // ASan guards the buffer
    digits.drawDashedLine(190, 59, 100, kLit);
    digits.drawDashedLine(-10, 70, 100, kLit);
}

TEST_F(SevenSegment, MeasureAndTheBoundedFormat) {
    const SevenSegmentText::Extent e = digits.measure("%d.5' o", {12});
    // 104 + 8 + 4 + 7 = 123, with 22 / 3 rounded down to 7.
    EXPECT_EQ(e.characters, 7);
    // "1", "2", "5", " ": W + gap each; ".": 2 gap; "'": gap; "o": W / 3.
    EXPECT_EQ(e.width, 4 * 26 + 8 + 4 + 7);
    // The formatted text is cut at 255 characters, whatever width the format asks for.
    EXPECT_EQ(digits.measure("%400d", {1}).characters, 255);
    digits.draw(0, 0, "%400d%s%n", {1});  // no crash, nothing read beyond the arguments
}

TEST_F(SevenSegment, DashedLinesLeaveTwoPixelGaps) {
    digits.drawDashedLine(10, 5, 10, kLit);
    std::vector<bool> lit;
    for (int x = 10; x < 20; ++x) lit.push_back(at(x, 5) == uint16_t(kLit));
    // Two pixels on and two off; the dash that would fill the last two pixels, 18 and 19, is left
    // out.
    EXPECT_EQ(lit, (std::vector<bool>{true, true, false, false, true, true, false, false, false, false}));
}

}  // namespace
}  // namespace korvel
