/*
 * Checks the canvas's filling, blending, image and gradient drawing, and the sizes it derives from
 * the screen. The pixel-rule tests come first and pin blend565(), which later tests then use to
 * compute what a translucent drawing has to leave in the frame. The canvas draws into the
 * fixture's frame, white at the start, and the tests read single pixels or the whole set of
 * changed ones. Rectangle corners are inclusive, while the right and bottom edges of a clip
 * rectangle are exclusive.
 */
#include "core/config/AppConfig.h"
#include "core/config/ConfigTree.h"
#include "graphics/CanvasFixture.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/image/Image.h"

#include <cstring>
#include <vector>

namespace korvel::test {
namespace {

TEST(PixelRulesTest, ConversionAndBlendFollowTheFieldRules) {
    EXPECT_EQ(argbTo565(0xFFFF0000), 0xF800);
    EXPECT_EQ(argbTo565(0xFF00FF00), 0x07E0);
    EXPECT_EQ(argbTo565(0xFF0000FF), 0x001F);
    // A packed colour keeps the alpha in its top byte and the RGB565 value in the low 16 bits.
    EXPECT_EQ(packColor(0x80123456), 0x80000000u | argbTo565(0x123456));
    // Black at alpha 128 over white: red 31 + ((0 - 31) x 128 >> 8) = 15.
    const uint16_t half = blend565(0xFFFF, 0x0000, 128);
    EXPECT_EQ(half >> 11, 15);
    // The shift rounds towards minus infinity: -63 x 128 >> 8 is -32, not -31, which leaves 31.
    EXPECT_EQ((half >> 5) & 63, 31);
    // Weight 0 leaves the pixel; 255 stops one step short of a brighter source.
    EXPECT_EQ(blend565(0x1234, 0xFFFF, 0), 0x1234);
    // From black, 31 x 255 >> 8 = 30 and 63 x 255 >> 8 = 62, so no field reaches its maximum.
    EXPECT_EQ(blend565(0x0000, 0xFFFF, 255), uint16_t((30 << 11) | (62 << 5) | 30));
    // ARGB over ARGB: opaque destination stays opaque, the colour moves by
    // (da x sa >> 8) / 256.
    EXPECT_EQ(blendArgb(0x80FF0000, 0xFF000000) >> 24, 255u);
    // 0x40 x 0x40 >> 8 is 0x10, added to the destination's 0x40: the alpha becomes 0x50.
    EXPECT_EQ(blendArgb(0x40FFFFFF, 0x40000000) >> 24, uint32_t((0x40 * 0x40 >> 8) + 0x40));
}

// The run forms and the spread form compute each field in other ways than
// blend565 (the colour's share worked out once, the halving average at
// 128, per-pixel coverage, three fields in one multiply); they must agree
// with it for every weight, on pixels spread over the whole 16-bit range.
TEST(PixelRulesTest, RunBlendsMatchThePixelBlend) {
    std::vector<uint16_t> source;
    // Steps of 7 end at 65534, so white is added by hand. As 7 is odd, the values run through
    // every combination of low bits.
    for (uint32_t v = 0; v < 0x10000; v += 7) source.push_back(uint16_t(v));
    source.push_back(0xFFFF);
    const int count = int(source.size());
    for (const uint16_t colour : {uint16_t(0x0000), uint16_t(0xFFFF), uint16_t(0x9A6B)}) {
        for (int weight = 0; weight <= 255; ++weight) {
            std::vector<uint16_t> run = source;
            blendRun565(run.data(), count, colour, weight);
            // The same coverage for each pixel makes the coverage form comparable with a run of
            // one weight.
            const std::vector<uint8_t> coverage(size_t(count), static_cast<uint8_t>(weight));
            std::vector<uint16_t> covered = source;
            coverRun565(covered.data(), coverage.data(), count, colour);
            for (int i = 0; i < count; ++i) {
                const uint16_t expected = blend565(source[size_t(i)], colour, weight);
                ASSERT_EQ(run[size_t(i)], expected) << "pixel " << source[size_t(i)] << " weight " << weight;
                ASSERT_EQ(pack565(blendSpread565(spread565(source[size_t(i)]), spread565(colour), weight)), expected)
                    << "pixel " << source[size_t(i)] << " weight " << weight;
                // Full coverage stores the colour itself, the one place where this form differs
                // from blend565().
                ASSERT_EQ(covered[size_t(i)], weight == 255 ? colour : expected)
                    << "pixel " << source[size_t(i)] << " coverage " << weight;
            }
        }
    }
}

using RasterOpsTest = CanvasTest;

TEST_F(RasterOpsTest, FillRectTakesCornersInEitherOrderAndClips) {
    canvas.setFillColor(0xFF000000);
    // The corners are swapped and both belong to the rectangle, so 6 x 6 pixels are filled. With
    // the clip ending at 8, columns and rows 5 to 7 remain.
    canvas.fillRect(10, 10, 5, 5);
    EXPECT_EQ(drawn(), rect(5, 5, 10, 10));
    std::fill(frame.begin(), frame.end(), kWhite);
    canvas.setClipRect({0, 0, 8, 8});
    canvas.fillRect(5, 5, 10, 10);
    EXPECT_EQ(drawn(), rect(5, 5, 7, 7));
}

TEST_F(RasterOpsTest, TranslucentFillBlends) {
    canvas.setFillColor(0x80000000);
    // Equal corners still fill one pixel.
    canvas.fillRect(0, 0, 0, 0);
    EXPECT_EQ(at(0, 0), blend565(kWhite, 0, 128));
}

TEST_F(RasterOpsTest, SetClipRectKeepsTheClipOnTheSurface) {
    // The left and right edges are cut to 0 and 32 and the bottom to 32, while the top at 3 is
    // kept. A clip past the surface would let fills write outside the frame.
    canvas.setClipRect({-5, 3, 5000, 40});
    EXPECT_EQ(canvas.clipRect().x0, 0);
    EXPECT_EQ(canvas.clipRect().y0, 3);
    EXPECT_EQ(canvas.clipRect().x1, 32);
    EXPECT_EQ(canvas.clipRect().y1, 32);
}

TEST_F(RasterOpsTest, DrawRectGrowsByHalfThePenAndDrawsItsBorder) {
    canvas.setFillColor(0xFF00FF00);
    canvas.setStrokeColor(0xFF000000);
    canvas.penWidth = 3;
    canvas.drawRect(10, 10, 20, 20);
    // Grown by 1 on every side, a border 3 pixels thick.
    EXPECT_EQ(at(8, 8), kWhite);
    // The outline runs from 9 to 21 and its border covers 9 to 11, so the fill first shows at 12.
    EXPECT_EQ(at(9, 9), kBlack);
    EXPECT_EQ(at(11, 15), kBlack);
    EXPECT_EQ(at(12, 15), 0x07E0);
    EXPECT_EQ(at(21, 21), kBlack);
    EXPECT_EQ(at(22, 22), kWhite);

    std::fill(frame.begin(), frame.end(), kWhite);
    // Pen 1 grows by nothing: the border lies on the given corners.
    canvas.penWidth = 1;
    canvas.drawRect(2, 2, 5, 5);
    EXPECT_EQ(at(2, 2), kBlack);
    EXPECT_EQ(at(5, 3), kBlack);
    EXPECT_EQ(at(3, 3), 0x07E0);
    EXPECT_EQ(at(1, 1), kWhite);
}

TEST_F(RasterOpsTest, PlotCrossAtTheCornerDrawsOnlyWhatIsOnTheSurface) {
    canvas.plotCross(0, 0, 0xFF000000);
    EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
    // A translucent cross is stronger at its centre, written twice.
    canvas.plotCross(10, 10, 0x80000000);
    // An arm pixel is blended once. The centre belongs to both arms, so the second blend starts
    // from the result of the first.
    EXPECT_EQ(at(10, 9), blend565(kWhite, 0, 128));
    EXPECT_EQ(at(10, 10), blend565(blend565(kWhite, 0, 128), 0, 128));
}

TEST_F(RasterOpsTest, DrawImageByItsFlags) {
    Image rgba;
    rgba.allocate({2, 1}, false, false);
    const uint32_t pixels[2] = {0xFFFFFFFF, 0x80000000};
    std::memcpy(rgba.pixels.get(), pixels, sizeof pixels);
    // Starts from black, because blending white over a white frame could not show the missing
    // step.
    std::fill(frame.begin(), frame.end(), 0);
    canvas.drawImage(rgba, 0, 0);
    // Even an opaque pixel is blended: one step below white in each field.
    EXPECT_EQ(at(0, 0), uint16_t((30 << 11) | (62 << 5) | 30));
    EXPECT_EQ(at(1, 0), 0);

    Image grey;
    grey.allocate({1, 1}, false, false);
    grey.grey = 1;
    const uint32_t greyPixel = 0xFF306090;  // mean (0x30 + 0x60 + 0x90) / 3 = 0x60
    std::memcpy(grey.pixels.get(), &greyPixel, 4);
    canvas.drawImage(grey, 5, 5);
    EXPECT_EQ(at(5, 5), uint16_t(((0x60 >> 3) << 11) | ((0x60 >> 2) << 5) | (0x60 >> 3)));

    Image rgb;
    rgb.allocate({3, 3}, true, false);
    std::fill_n(rgb.pixels.get(), 27, 0xFF);
    canvas.setClipRect({0, 0, 31, 31});
    // Only the image's last row falls on the surface, at y = 0. Its columns start at 30, and the
    // clip ends before 31. Without alpha the pixels are stored as they are, so white stays full
    // white.
    canvas.drawImage(rgb, 30, -2);
    EXPECT_EQ(at(30, 0), kWhite);
    EXPECT_EQ(at(31, 0), 0);  // beyond the clip rectangle
    EXPECT_EQ(at(30, 1), 0);
}

TEST_F(RasterOpsTest, GradientRectWritesOnlyOpaqueSamples) {
    LinearGradient gradient;
    gradient.set(0, 0, 0xFF000000, 10, 0, 0xFFFFFFFF, true);
    canvas.gradient = &gradient;
    canvas.fillGradientRect(0, 0, 10, 3);
    EXPECT_EQ(at(0, 2), kBlack);
    // Both end columns are part of the rectangle and get the end colours unmixed.
    EXPECT_EQ(at(10, 2), kWhite);
    EXPECT_EQ(at(5, 0), argbTo565(gradient.colorAt(5, 0)));
    std::fill(frame.begin(), frame.end(), kWhite);
    // Every sample has alpha 0x80 here, and such samples are skipped, not blended.
    gradient.set(0, 0, 0x80000000, 10, 0, 0x80000000, true);
    canvas.fillGradientRect(0, 0, 10, 3);
    EXPECT_TRUE(drawn().empty());
}

TEST(LinearGradientTest, SmoothAndHardSamples) {
    LinearGradient g;
    g.set(0, 0, 0xFF000000, 100, 0, 0xFFFFFFFF, true);
    // t = 50 x 100 x 255 / 10000 = 127.
    EXPECT_EQ(g.colorAt(50, 7), 0xFF000000u | (((255 * 127) >> 8) * 0x010101u));
    EXPECT_EQ(g.colorAt(-3, 0), 0xFF000000u);
    EXPECT_EQ(g.colorAt(101, 0), 0xFFFFFFFFu);
    // Without smoothing the colour changes at the first point: row 9 has colour 1, row 10 already
    // colour 2.
    g.set(0, 10, 1, 0, 20, 2, false);
    EXPECT_EQ(g.colorAt(0, 9), 1u);
    EXPECT_EQ(g.colorAt(0, 10), 2u);
    g.set(0, 0, 1, 5, 5, 2, false);
    // On a diagonal axis the hard form gives its first colour even far beyond the second point.
    EXPECT_EQ(g.colorAt(100, 100), 1u);
}

TEST_F(RasterOpsTest, IconSizeFromTheScreenDpi) {
    struct Case {
        int dpi;
        float minimum;
        int size;
        int step;
    };
    // 6 mm at 240 dpi is 6 / 25.4 x 240 = 56.7 pixels, and the expected icon has 58. At 120 dpi a
    // minimum of 3 mm gives the same icon as 6 mm.
    for (const Case& c : {Case{120, 6.0f, 28, 24}, Case{96, 6.0f, 28, 24}, Case{120, 3.0f, 28, 24},
                          Case{240, 6.0f, 58, 48}, Case{50, 6.0f, 20, 16}}) {
        canvas.dpi = c.dpi;
        canvas.minIconSizeMm = c.minimum;
        canvas.computeIconSize();
        EXPECT_EQ(canvas.iconSize, c.size) << c.dpi;
        EXPECT_EQ(canvas.iconStep, c.step) << c.dpi;
    }
}

TEST_F(RasterOpsTest, DefaultFontSizeFollowsTheScreenOrientation) {
    ConfigTree tree;
    ASSERT_TRUE(tree.loadFile(std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/oem/navigation.oe"))
        << tree.lastError();
    AppConfig config;
    config.load(tree);
    // At 72 dpi a point is one pixel, so the expected sizes are the configured ones. Without an
    // orientation source the size is 8.
    canvas.dpi = 72;
    canvas.updateOrientationFontSize();
    EXPECT_EQ(canvas.defaultFontSize, 8);
    canvas.setOrientationSource(&config);
    // resize() has to refresh the font size by itself; a dpi change needs the explicit call below.
    canvas.resize(480, 800);
    EXPECT_EQ(canvas.defaultFontSize, 18);  // "Portrait"
    canvas.resize(800, 480);
    EXPECT_EQ(canvas.defaultFontSize, 16);  // "Landscape"
    canvas.dpi = 144;
    canvas.updateOrientationFontSize();
    // Twice the dpi doubles the landscape size: 16 x 144 / 72 = 32.
    EXPECT_EQ(canvas.defaultFontSize, 32);
}

TEST_F(RasterOpsTest, ClearIgnoresClipAndAlpha) {
    canvas.setClipRect({0, 0, 1, 1});
    canvas.setFillColor(0x10000000);
    canvas.clear();
    // The colour has alpha 0x10, yet every pixel becomes plain 0, also outside the one-pixel clip.
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint16_t p) { return p == 0; }));
}

TEST_F(RasterOpsTest, NothingIsDrawnWithoutAPixelBuffer) {
    // Each drawing call has to return without touching memory. The real buffer is put back before
    // the check.
    canvas.setPixels(nullptr);
    canvas.setFillColor(0xFF000000);
    canvas.fillRect(0, 0, 10, 10);
    canvas.drawLine(0, 0, 30, 30, true);
    canvas.drawRoundRect(1, 1, 20, 20, 3, 3, 3, 3, true);
    canvas.drawText("x", 5, 5, false);
    canvas.setPixels(frame.data());
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace korvel::test
