// maprender through the map view: the real route (--route) and the rasters
// (--raster) on the demo card.
#include "graphics/image/Image.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvel {
namespace {

const std::string kTool = "maprender";
const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";
const std::string kImageryCard = std::string(KORVEL_BINARY_DIR) + "/imagery-card";

class MapRenderViewToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all.
        if (!std::filesystem::exists(kCard + "/Korvel/WRaster.zbi")) GTEST_SKIP() << "demo card not built";
    }
    // Draws with the arguments and answers the frame (empty on failure).
    std::unique_ptr<Image> draw(std::vector<std::string> arguments, const std::string& name,
                                const std::string& card = kCard) {
        // The name becomes the file name in the shared temporary directory, so two pictures in one
        // test need different names or the second overwrites the first.
        const std::string png = dir_.path().string() + "/" + name + ".png";
        // The card goes first, ahead of the options. The list was passed by value, so the caller's
        // view can be reused for the next picture.
        arguments.insert(arguments.begin(), card);
        arguments.insert(arguments.end(), {"-o", png});
        const test::ToolResult r = test::runTool(kTool, arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        return Image::loadPath(png);
    }
    static long differing(const Image& a, const Image& b) {
        long count = 0;
        // Steps by the pixel size of a, so both pictures must have the same format. Only the first
        // three bytes of a pixel are compared, and the bounds stop at the shorter buffer.
        for (uint64_t i = 0; i + 3 < a.byteSize() && i + 3 < b.byteSize(); i += uint64_t(a.bytesPerPixel()))
            count +=
                a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
        return count;
    }

    test::TempDir dir_;
};

TEST_F(MapRenderViewToolTest, RouteIsTheRouteFindersRoute) {
    const std::vector<std::string> view = {"--center", "47.1250,9.5500", "--scale", "30"};
    auto plain = draw(view, "plain");
    auto withRoute = view;
    withRoute.insert(withRoute.end(), {"--route", "47.1410,9.5215:47.1020,9.6090"});
    auto routed = draw(withRoute, "route");
    // Stops before the buffers are read, as a failed tool run is only noted inside draw.
    ASSERT_TRUE(plain && routed && plain->pixels && routed->pixels);
    // Along the roads, not a straight line: a long line of changed pixels.
    EXPECT_GT(differing(*plain, *routed), 1500);

    // Run directly because draw expects status 0, while here failure is the expected result: both
    // ends lie far from the card's map.
    const test::ToolResult none = test::runTool(
        kTool,
        {kCard, "--center", "47.14,9.52", "--route", "10.0,10.0:10.1,10.1", "-o", dir_.path().string() + "/none.png"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no route"), std::string::npos) << none.err;
}

TEST_F(MapRenderViewToolTest, RasterShowsTheWorldZoomedOutAndImageryZoomedIn) {
    // The text of each scale serves both as the tool's argument and as part of the file name.
    for (const char* scale : {"60000", "5"}) {
        const std::vector<std::string> view = {"--center", "47.1410,9.5215", "--scale", scale};
        auto plain = draw(view, std::string("plain") + scale);
        auto withRaster = view;
        withRaster.push_back("--raster");
        auto raster = draw(withRaster, std::string("raster") + scale, kImageryCard);
        ASSERT_TRUE(plain && raster && plain->pixels && raster->pixels);
        // The threshold is 192000 pixels, half of an 800 x 480 frame, so a few changed lines or
        // names cannot pass for a raster.
        EXPECT_GT(differing(*plain, *raster), 800 * 480 / 2) << scale;
    }
}

}  // namespace
}  // namespace korvel
