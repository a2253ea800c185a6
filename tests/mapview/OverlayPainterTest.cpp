/*
 * Checks the overlay painter's sizes, line widths, label placement and picture paths, mostly by
 * reading back what it computed or drew. The fixture joins a painter and a renderer over one small
 * 16-bit frame: a test fills the renderer's segments or lines, has the painter draw them, then
 * counts pixels of a colour along a column. Widths follow the scale value in the renderer's first
 * level-of-detail entry, so tests set that before measuring or drawing.
 */
#include "mapview/OverlayPainter.h"

#include "graphics/canvas/PixelRules.h"
#include "render/MapRenderer.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

class OverlayPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_.assign(size_t(kSize) * kSize, 0);
        // The painter draws straight into this vector's storage, so a test may refill the frame in
        // place but must not resize it afterwards.
        painter_.setPixels(frame_.data());
        painter_.resize(kSize, kSize);
        renderer_.setFrameSize(kSize, kSize);
        renderer_.lodTable(0).widthBase = 15;
    }
    // A larger value means zoomed out: the painter's widths shrink as it grows, 16 pixels at 4 but
    // 1 at 40 for the same class.
    void setQ(uint32_t q) { renderer_.lodTable(0).current = q; }
    // Rows of column x whose pixel has the colour.
    int rowsOf(int x, uint32_t argb) const {
        // Each match adds one, so for a horizontal line crossing column x the sum is its thickness
        // in that colour. Colours are compared after reduction to 565.
        int rows = 0;
        for (int y = 0; y < kSize; ++y) rows += frame_[size_t(y) * kSize + size_t(x)] == argbTo565(argb);
        return rows;
    }

    static constexpr int kSize = 100;
    std::vector<uint16_t> frame_;
    OverlayPainter painter_{""};
    // Declared after the painter because it takes the painter's address, and so is destroyed
    // before it.
    MapRenderer renderer_{&painter_};
};

TEST_F(OverlayPainterTest, IconSizesFromMillimetresAndTilt) {
    const struct { int v, size; } table[] = {{3, 16}, {15, 16}, {24, 24}, {31, 24}, {150, 128}, {128, 128}};
    for (const auto& c : table) EXPECT_EQ(OverlayPainter::iconSizeNotAbove(c.v), c.size) << c.v;

    painter_.dpi = 120;  // 4.72 pixels per millimetre
    painter_.pixelsPerMm = 120 * 0.03937008f;
    const struct {
        float mm;
        int size;
    } sizes[] = {{5.0f, 24}, {3.0f, 16}, {30.0f, 128}};
    for (const auto& c : sizes) {
        painter_.iconSizeMm = c.mm;
        // Derives the icon size from the millimetres: 5 mm is 23.6 pixels and gives 24, so the
        // fraction is not simply cut off, which would fall to 16.
        painter_.beginMapFrame();
        EXPECT_EQ(painter_.overlayIconSize, c.size) << c.mm;
    }
    // Tilted by 10 degrees with icons of 32: near the horizon they shrink.
    painter_.overlayIconSize = 32;
    painter_.tiltForIcons = 10;
    painter_.thirtyPercentHeight = 96;
    EXPECT_EQ(painter_.iconSizeFor(50), 24);
    EXPECT_EQ(painter_.iconSizeFor(200), 32);
    painter_.tiltForIcons = 0;
    EXPECT_EQ(painter_.iconSizeFor(50), 32);
}

TEST_F(OverlayPainterTest, WidthsInMetresAtTheScale) {
    setQ(40);
    EXPECT_EQ(painter_.widthFor(3), 1);
    setQ(4);
    EXPECT_EQ(painter_.widthFor(3), 16);
    EXPECT_EQ(painter_.widthFor(20), 1);  // narrower than nothing counts as one metre: 5 / 4
    setQ(1);
    // The same one-metre minimum, now 5 / 1; at 4 the integer division left 1.
    EXPECT_EQ(painter_.widthFor(20), 5);
}

TEST_F(OverlayPainterTest, RoadsHaveCasingAndOddFillWidths) {
    renderer_.setupView();
    setQ(4);
    renderer_.segments.push({10, 50, 90, 50, 1, nullptr});
    // Class c owns the segments from classStart[c] up to classStart[c + 1], so the single segment
    // belongs to class 3 and the other classes are empty.
    for (int c = 0; c <= 10; ++c) renderer_.classStart[c] = c <= 3 ? 0 : 1;
    const ColourPair& colours = renderer_.scheme().roadClasses[3];
    painter_.drawRoads();
    EXPECT_EQ(rowsOf(50, colours.fill), 17);                               // 16 raised to odd
    // The fill covers the middle of the casing, leaving 21 - 17 = 4 border rows, two on each side.
    EXPECT_EQ(rowsOf(50, colours.fill) + rowsOf(50, colours.border), 21);  // casing 16 + 4, odd
    // Zoomed out beyond the class's scale: one thin border line, no fill.
    std::fill(frame_.begin(), frame_.end(), 0);
    setQ(400);
    // The scale value 400 lies past this class's 250, which selects the thin line.
    renderer_.lodTable(0).roadValues[3] = 250;
    painter_.drawRoads();
    EXPECT_EQ(rowsOf(50, colours.fill), 0);
    EXPECT_EQ(rowsOf(50, colours.border), 1);
}

TEST_F(OverlayPainterTest, RouteLinesByKind) {
    setQ(4);
    const uint32_t active = 0xFF0000FF, inactive = 0xFF00FF00;
    renderer_.lines.push({10, 20, 90, 20, 8});
    renderer_.lines.push({10, 50, 90, 50, 8 | 32});
    renderer_.lines.push({10, 80, 90, 80, 0});
    painter_.drawRouteLines(active, inactive);
    EXPECT_EQ(frame_[20 * kSize + 50], argbTo565(active));
    EXPECT_EQ(frame_[50 * kSize + 50], 0xF800);  // traffic on the active segment
    EXPECT_EQ(frame_[80 * kSize + 50], argbTo565(inactive));
    // Width 16 at this scale, with a floor of 3; the tolerance of one row admits a width raised to
    // odd.
    EXPECT_NEAR(rowsOf(50, inactive), std::max(painter_.widthFor(3), 3), 1);
}

TEST_F(OverlayPainterTest, LabelGridMarksSpansAndTheirNeighbourRows) {
    painter_.setLabelGrid({0, 0, 99, 99}, 20);  // 6 x 6 cells
    EXPECT_TRUE(painter_.labelSpanFree(10, 30, 50, 30));
    // Covers columns 0 to 2 of row 1 (30 / 20) and also blocks rows 0 and 2; the columns are not
    // widened, so x = 70 in column 3 stays free.
    painter_.markLabelSpan(50, 30, 10, 30);  // ends in any order
    EXPECT_FALSE(painter_.labelSpanFree(45, 35, 55, 35));
    EXPECT_FALSE(painter_.labelSpanFree(5, 5, 15, 5));    // the row above
    EXPECT_FALSE(painter_.labelSpanFree(5, 45, 15, 45));  // the row below
    EXPECT_TRUE(painter_.labelSpanFree(70, 30, 90, 30));  // beyond the span
    EXPECT_TRUE(painter_.labelSpanFree(5, 65, 15, 65));   // two rows below
    // A sloped span tests points every cell along it.
    EXPECT_FALSE(painter_.labelSpanFree(90, 90, 30, 30));
    painter_.markLabelSpan(70, 60, 90, 95);
    EXPECT_FALSE(painter_.labelSpanFree(85, 85, 95, 85));
    // Cells beyond the grid are ignored.
    EXPECT_TRUE(painter_.labelSpanFree(300, 300, 400, 300));
}

TEST(OverlayPictures, OnlyBareFileNamesOfTheDataFolder) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {{"pin.png", "/card/data/pin.png"},
                 {"my pin.jpg", "/card/data/my pin.jpg"},
                 {"../secret.png", ""},
                 {"a/b.png", ""},
                 {"/etc/passwd.png", ""},
                 {"..\\x.png", ""},
                 {"..", ""},
                 {"", ""}};
    // A name holding either kind of slash, a bare ".." or an empty name gives an empty path;
    // spaces are accepted.
    for (const auto& c : cases) EXPECT_EQ(OverlayPainter::pictureFilePath("/card/data", c.name), c.path) << c.name;
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(OverlayPainter::pictureFilePath("/card/data/", "pin.png"), "/card/data/pin.png");
}

}  // namespace
}  // namespace korvel
