/*
 * Checks how the world raster picks a level for a scale, which tiles it loads and when it remakes
 * its buffers. Most drawing tests fill a pixel buffer with 0x1234, draw through a canvas laid over
 * it and look for pixels that still hold that value. The raster carries its level, tile cache,
 * buffers and error from one draw to the next, so the order of draws within a test matters.
 */
#include "mapview/WorldRaster.h"

#include "archive/ZbiWriter.h"
#include "graphics/canvas/RasterCanvas.h"
#include "map/MapWriter.h"
#include "raster/RasterTiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace korvel {
namespace {

const std::string kDemoRaster = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/WRaster.zbi";

class WorldRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_.assign(size_t(kWidth) * kHeight, 0x1234);
        canvas_.setPixels(frame_.data());
        canvas_.resize(kWidth, kHeight);
    }
    // The tests assert on this result, so a missing demo card fails them instead of skipping them.
    bool openDemo() { return std::filesystem::exists(kDemoRaster) && raster_.openArchive(kDemoRaster); }

    static constexpr int kWidth = 320, kHeight = 240;
    std::vector<uint16_t> frame_;
    RasterCanvas canvas_{""};
    WorldRaster raster_;
};

TEST(WorldRasterLevels, ScaleThresholdsAndTileNames) {
    const struct {
        float scale;
        int level;
    } cases[] = {{20035.9f, -1}, {2000.0f, -1}, {25000.0f, 0}, {50000.0f, 1}, {100000.0f, 3}, {500000.0f, 6}};
    for (const auto& c : cases) EXPECT_EQ(WorldRaster::levelForScale(c.scale), c.level) << c.scale;
    // Level 0 is 10800 pixels wide, or 42.2 tiles of 256, hence 43 columns. Tiles are numbered
    // along the rows: row 2, column 5 is 2 * 43 + 5 = 91.
    EXPECT_EQ(worldraster::tilesPerRow(0), 43);
    EXPECT_EQ(worldraster::tileNumber(0, 2, 5), 91);
    EXPECT_EQ(worldraster::tileEntryName(0, 91), "0/w_0_91");
    EXPECT_EQ(worldraster::tilesPerRow(6), 2);
}

TEST_F(WorldRasterTest, NoLevelAtTheFinestThresholdDrawsNothing) {
    ASSERT_TRUE(openDemo()) << "demo card raster missing";
    raster_.draw(0, 0, kWidth, kHeight, 20035.9f, canvas_, false);
    EXPECT_EQ(raster_.currentLevel(), -1);
    // Having no level for a scale is a normal outcome, not an error: the frame just stays as it
    // was.
    EXPECT_FALSE(raster_.error());
    EXPECT_EQ(frame_[0], 0x1234);
}

TEST_F(WorldRasterTest, KeptLevelUntilAForcedDraw) {
    ASSERT_TRUE(openDemo()) << "demo card raster missing";
    const int32_t x = 5712000, y = 28284000;  // about Liechtenstein
    // A forced draw takes its level from the scale table. 70000 lies between 50000 (level 1) and
    // 100000 (level 3) and gives level 2.
    raster_.draw(x, y, kWidth, kHeight, 70000.0f, canvas_, true);
    ASSERT_EQ(raster_.currentLevel(), 2);
    EXPECT_NE(frame_[0], 0x1234);  // drawn
    // Finer by the table: the kept level draws.
    raster_.draw(x, y, kWidth, kHeight, 50000.0f, canvas_, false);
    EXPECT_EQ(raster_.currentLevel(), 2);
    EXPECT_GT(raster_.cachedTiles(2), 0);
    // Coarser by the table: the coarsest level draws, the kept level stays.
    raster_.draw(x, y, kWidth, kHeight, 100000.0f, canvas_, false);
    EXPECT_EQ(raster_.currentLevel(), 2);
    EXPECT_GT(raster_.cachedTiles(6), 0);
    // Drawing at the coarsest level dropped the kept level's tiles, though currentLevel() still
    // names that level.
    EXPECT_EQ(raster_.cachedTiles(2), 0);
    raster_.draw(x, y, kWidth, kHeight, 50000.0f, canvas_, true);
    EXPECT_EQ(raster_.currentLevel(), 1);
    raster_.draw(x, y, kWidth, kHeight, 100000.0f, canvas_, true);
    EXPECT_EQ(raster_.currentLevel(), 3);
    EXPECT_FALSE(raster_.error());
}

TEST_F(WorldRasterTest, ViewAtTheEastEdgeIsShiftedWestAndLoadsTheLastColumn) {
    ASSERT_TRUE(openDemo()) << "demo card raster missing";
    raster_.draw(108000000, 0, kWidth, kHeight, 25000.0f, canvas_, true);
    ASSERT_FALSE(raster_.error());
    // The right edge touches the world's edge: column 42 of level 0 (pixels
    // 10752..10799) is in the window, nothing beyond it.
    int lastColumn = -1;
    // lastColumn stays -1 when no tile is cached, so an empty cache fails the check as well.
    for (int c = 0; c < worldraster::tilesPerRow(0); ++c)
        for (int r = 0; r < 22; ++r)
            if (raster_.findTile(0, r, c)) lastColumn = std::max(lastColumn, c);
    EXPECT_EQ(lastColumn, 42);
}

TEST_F(WorldRasterTest, MoreTilesThanSlotsStillDrawTheWholeView) {
    ASSERT_TRUE(openDemo()) << "demo card raster missing";
    std::vector<uint16_t> big(size_t(1600) * 1000, 0x1234);
    RasterCanvas canvas("");
    canvas.setPixels(big.data());
    canvas.resize(1600, 1000);
    raster_.draw(0, 0, 1600, 1000, 25000.0f, canvas, true);
    ASSERT_FALSE(raster_.error());
    // The view needs more tiles than a level has slots, so slots are reused within one draw. A
    // tile must be copied out before its slot is taken again, or the view would have holes.
    EXPECT_EQ(raster_.cachedTiles(0), WorldRaster::kSlotsPerLevel);
    EXPECT_EQ(std::count(big.begin(), big.end(), 0x1234), 0);
}

TEST_F(WorldRasterTest, OnlyANewHeightRemakesBothBuffers) {
    ASSERT_TRUE(openDemo()) << "demo card raster missing";
    raster_.draw(0, 0, kWidth, kHeight, 30000.0f, canvas_, true);
    // The buffers are told apart by address alone. Do not follow these pointers after the draw
    // with a new height, which replaces both images.
    const Image* composition = raster_.composition();
    const Image* output = raster_.output();
    raster_.draw(0, 1000, kWidth, kHeight, 30000.0f, canvas_, false);
    EXPECT_EQ(raster_.composition(), composition);
    EXPECT_EQ(raster_.output(), output);
    raster_.draw(0, 0, kWidth, kHeight - 40, 30000.0f, canvas_, false);
    EXPECT_NE(raster_.composition(), composition);
    EXPECT_NE(raster_.output(), output);
    EXPECT_EQ(raster_.output()->height, kHeight - 40);
}

TEST_F(WorldRasterTest, AMissingTileLatchesTheErrorAndDrawsNothing) {
    test::TempDir dir;
    const std::string path = dir.path().string() + "/WRaster.zbi";
    std::vector<uint8_t> bytes;
    std::string error;
    // An archive holding one undecodable tile and nothing else.
    ASSERT_TRUE(tools::buildZbi({{"0/w_0_0", {1, 2, 3}}}, tools::ZbiInfoSpec{}, bytes, error)) << error;
    ASSERT_TRUE(mapwriter::writeFileBytes(path, bytes));
    ASSERT_TRUE(raster_.openArchive(path));
    raster_.draw(0, 0, kWidth, kHeight, 25000.0f, canvas_, true);
    EXPECT_TRUE(raster_.error());
    EXPECT_EQ(std::count(frame_.begin(), frame_.end(), 0x1234), long(frame_.size()));
    // Releasing drops the composition buffer but does not clear the error.
    raster_.releaseAll();
    EXPECT_TRUE(raster_.error());  // kept for the life of the raster
    EXPECT_EQ(raster_.composition(), nullptr);
}

}  // namespace
}  // namespace korvel
