/*
 * Checks how a frame of 16-bit pixels is copied into plain memory standing in for a panel. A
 * surface walks its memory from an origin with a signed step per pixel and per row, so negative
 * steps draw a turned picture. computeOrigin finds the start for a panel kind and orientation,
 * setOrigin stores it, and present then copies the requested rectangle; without an origin it
 * copies nothing.
 */
#include "platform/ScreenOrientation.h"
#include "platform/linux/MemorySurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korvel::platform {
namespace {

// A surface of 4 x 3 pixels, 2 bytes each, rows of 8 bytes.
constexpr int kWidth = 4;
constexpr int kHeight = 3;

TEST(MemorySurfaceTest, OriginsOfPanelsMountedTurned) {
    std::vector<uint8_t> memory(kWidth * kHeight * 2);
    uint8_t* base = memory.data();
    const MemorySurface surface(base, kWidth, kHeight, 2, -8);
    // Byte distances from the base to the last row (16) and to the last pixel of a row (6). Their
    // sum, 22, is the last pixel of the surface.
    const ptrdiff_t lastRow = 2 * 8, lastColumn = 3 * 2;
    struct Case {
        int kind, orientation;
        ptrdiff_t offset;
    };
    // The same orientation starts in different corners for kinds 4 and 7. The last two rows,
    // another kind and orientation 3, fall back to the base.
    const Case cases[] = {
        {4, 0, lastRow}, {4, 1, 0},          {4, 2, lastColumn},           {4, 4, lastRow + lastColumn},
        {7, 0, 0},       {7, 1, lastColumn}, {7, 2, lastRow + lastColumn}, {7, 4, lastRow},
        {5, 2, 0},       {4, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(surface.computeOrigin(c.kind, c.orientation) - base, c.offset) << c.kind << "/" << c.orientation;
    }
}

TEST(MemorySurfaceTest, AHalfTurnedPanelGetsTheFirstPixelLast) {
    std::vector<uint16_t> memory(kWidth * kHeight, 0);
    auto* bytes = reinterpret_cast<uint8_t*>(memory.data());
    // Both steps are negative, so the copy runs backwards through memory and has to start at the
    // last pixel.
    MemorySurface surface(bytes, kWidth, kHeight, -2, -8);
    surface.setOrigin(surface.computeOrigin(7, kHalfTurn));
    std::vector<uint16_t> frame(kWidth * kHeight);
    // Pixel i holds i + 1 and lands at index 11 - i, so 1 ends up last and 12 first.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i + 1);
    // The rectangle's right and bottom edges are inclusive, hence the minus one.
    EXPECT_EQ(surface.present(frame.data(), kWidth, kHeight, 0, 0, kWidth - 1, kHeight - 1), MemorySurface::kCopied);
    EXPECT_EQ(memory.back(), 1);
    EXPECT_EQ(memory.front(), kWidth * kHeight);
}

TEST(MemorySurfaceTest, WithoutOriginOrFrameNothingIsCopied) {
    std::vector<uint16_t> memory(kWidth * kHeight, 7);
    MemorySurface surface(reinterpret_cast<uint8_t*>(memory.data()), kWidth, kHeight, 2, 8);
    const std::vector<uint16_t> frame(kWidth * kHeight, 1);
    // A valid frame is passed here, so the missing origin alone stops the copy.
    EXPECT_EQ(surface.present(frame.data(), kWidth, kHeight, 0, 0, 3, 2), MemorySurface::kNothingToCopy);
    surface.setOrigin(surface.computeOrigin(0, kUpright));
    // The origin is set by now, which leaves the missing frame as the reason.
    EXPECT_EQ(surface.present(nullptr, kWidth, kHeight, 0, 0, 3, 2), MemorySurface::kNothingToCopy);
    EXPECT_EQ(memory, std::vector<uint16_t>(kWidth * kHeight, 7));
    // A rectangle reaching past the frame copies only what lies inside it.
    EXPECT_EQ(surface.present(frame.data(), kWidth, kHeight, 2, 1, 9, 9), MemorySurface::kCopied);
    // The rectangle from (2,1) to (9,9) is cut to columns 2 to 3 and rows 1 to 2, which are
    // indices 6, 7, 10 and 11.
    EXPECT_EQ(memory, (std::vector<uint16_t>{7, 7, 7, 7, 7, 7, 1, 1, 7, 7, 1, 1}));
}

// A frame of 3 x 4 (turned) shown on the 4 x 3 surface: the frame's
// top-left pixel lands in the corner the turn takes it to.
TEST(MemorySurfaceTest, TurnedSurfacesPutTheFramesCornersInPlace) {
    struct Case {
        int orientation;
        int frameWidth, frameHeight;
        int cornerX, cornerY;  // where frame pixel (0, 0) lands
        int nextX, nextY;      // where frame pixel (1, 0) lands
    };
    // For a quarter turn the frame is 3 wide and 4 high. Its first row runs down the surface's
    // right column, so pixel (0,0) lands at index 3 and pixel (1,0) at index 7.
    const Case cases[] = {
        {kUpright, 4, 3, 0, 0, 1, 0},
        {kQuarterTurn, 3, 4, 3, 0, 3, 1},
        {kHalfTurn, 4, 3, 3, 2, 2, 2},
        {kThreeQuarterTurn, 3, 4, 0, 2, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> memory(kWidth * kHeight, 0);
        MemorySurface surface =
            MemorySurface::turned(reinterpret_cast<uint8_t*>(memory.data()), kWidth, kHeight, c.orientation);
        // The filler is not zero, so a zero left in memory afterwards shows a pixel that was not
        // reached.
        std::vector<uint16_t> frame(size_t(c.frameWidth * c.frameHeight), 9);
        frame[0] = 1;
        frame[1] = 2;
        surface.present(frame.data(), c.frameWidth, c.frameHeight, 0, 0, c.frameWidth - 1, c.frameHeight - 1);
        EXPECT_EQ(memory[size_t(c.cornerY * kWidth + c.cornerX)], 1) << c.orientation;
        EXPECT_EQ(memory[size_t(c.nextY * kWidth + c.nextX)], 2) << c.orientation;
        EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), 0) << c.orientation;
    }
}

TEST(ScreenOrientation, FourQuarterTurnsComeBackUpright) {
    int orientation = kUpright;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        orientation = nextQuarterTurn(orientation);
        seen.push_back(orientation);
    }
    // The orientation values are not consecutive: the step after 2 is 4, not 3.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 0}));
    // A value outside the cycle goes back to upright.
    EXPECT_EQ(nextQuarterTurn(3), kUpright);
}

}  // namespace
}  // namespace korvel::platform
