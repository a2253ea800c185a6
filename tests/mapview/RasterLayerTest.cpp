/*
 * Checks how the raster layer picks an imagery level, a map zone and tile positions, and when it
 * looks for imagery again. The fixture builds a temporary card with a maps folder beside a
 * RasterData folder, and gives each layer a fake host and a canvas over a plain pixel buffer.
 * Files must be on the card before a layer is made, since init() reads them. The last test runs
 * update() and then draw() on a built imagery card, and is skipped where there is none.
 */
#include "mapview/RasterLayer.h"

#include "MapViewFixture.h"
#include "graphics/canvas/RasterCanvas.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel {
namespace {

using test::FakeHost;

class RasterLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path().string();
        std::filesystem::create_directories(root_ + "/maps");
        std::filesystem::create_directories(root_ + "/RasterData");
        host_.maps = root_ + "/maps";
        frame_.assign(size_t(320) * 240, 0);
        // The canvas draws into frame_ through this raw pointer, so frame_ must not be resized or
        // reassigned while the canvas is in use.
        canvas_.setPixels(frame_.data());
        canvas_.resize(320, 240);
    }
    void writeZoneFile(const std::string& text) {
        std::ofstream(root_ + "/RasterData/utmzone.cfg", std::ios::binary) << text;
    }
    std::unique_ptr<RasterLayer> makeLayer() {
        auto layer = std::make_unique<RasterLayer>(host_, canvas_);
        layer->init();
        return layer;
    }

    test::TempDir dir_;
    std::string root_;
    FakeHost host_;
    std::vector<uint16_t> frame_;
    RasterCanvas canvas_{""};
};

TEST_F(RasterLayerTest, LevelsByScale) {
    auto layer = makeLayer();
    // The coarsest level also serves scales above its own: 30.0 still uses level '4' at 21.6,
    // while 30.1 is refused. After a refusal level and levelScale are not checked.
    const struct {
        float scale;
        bool ok;
        char level;
        float levelScale;
    } cases[] = {{2.0f, true, '1', 2.7f},   {5.4f, true, '2', 5.4f},   {10.8f, true, '3', 10.8f},
                 {21.6f, true, '4', 21.6f}, {30.0f, true, '4', 21.6f}, {30.1f, false, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(layer->chooseLevel(c.scale), c.ok) << c.scale;
        if (!c.ok) continue;
        EXPECT_EQ(layer->level, c.level) << c.scale;
        EXPECT_FLOAT_EQ(layer->levelScale, c.levelScale);
    }
    layer->chooseLevel(5.4f);
    EXPECT_DOUBLE_EQ(layer->tileMetresPerPixel(), 1.0);
}

TEST_F(RasterLayerTest, ZoneCodesAndOptionsFromTheZoneFile) {
    // North adds 100 to the zone number and south 200, so "UTM31S" gives 231; a missing letter
    // counts as north. Text that does not parse gives a bare 100.
    const struct {
        const char* text;
        int32_t code;
    } codes[] = {{"UTM31S", 231}, {"UTM31N", 131}, {"UTM31", 131}, {"UTM31X", 100}, {"UTMS", 100}, {"31N", 100}};
    for (const auto& c : codes) EXPECT_EQ(RasterLayer::parseZoneCode(c.text), c.code) << c.text;

    writeZoneFile("UTM31S\nROTATION=true\n");
    auto layer = makeLayer();
    EXPECT_EQ(layer->zoneCode(), 231);
    EXPECT_TRUE(layer->rotationAllowed);
    EXPECT_EQ(layer->roadLabels, 1);
    EXPECT_EQ(layer->dataFolder(), root_ + "/RasterData/");

    // The space ends the zone code, so what follows is not taken for a bad letter. SP=true turns
    // roadLabels from 1 to 0, and rotation is off when not named.
    writeZoneFile("UTM31 SP=true");
    layer = makeLayer();
    EXPECT_EQ(layer->zoneCode(), 131);
    EXPECT_FALSE(layer->rotationAllowed);
    EXPECT_EQ(layer->roadLabels, 0);

    writeZoneFile("NORTH SP=true");
    EXPECT_EQ(makeLayer()->zoneCode(), 100);
}

TEST_F(RasterLayerTest, AMissingZoneFileIsWrittenFromAKnownRegionFile) {
    std::ofstream(root_ + "/RasterData/1e_esmadr.owr") << "x";
    auto layer = makeLayer();
    std::ifstream in(root_ + "/RasterData/utmzone.cfg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds 14 characters and a closing NUL, 15 bytes in all. The NUL is added by hand
    // because a plain literal would end before it.
    EXPECT_EQ(text, std::string("UTM30N\nSP=TRUE", 14) + '\0');
    EXPECT_EQ(layer->zoneCode(), 130);
    EXPECT_EQ(layer->roadLabels, 1);  // "SP=TRUE" is not the option
}

TEST_F(RasterLayerTest, ZoneFromTheOpenMapsOrZone29WithoutMaps) {
    auto layer = makeLayer();
    ASSERT_EQ(layer->zoneCode(), 100);
    layer->selectZoneForPosition(1, 1);  // no map open
    EXPECT_EQ(layer->zoneCode(), 129);
    // A code of 0 stands for a point outside the open maps and leaves the zone at 100. The layer
    // asks the host on each call, so changing code after init() takes effect.
    struct MapsHost : FakeHost {
        int mapZoneCode(int32_t, int32_t) const override { return code; }
        int code = 0;
    } maps;
    maps.maps = host_.maps;
    RasterLayer second(maps, canvas_);
    second.init();
    second.selectZoneForPosition(1, 1);  // maps open, none holds the point
    EXPECT_EQ(second.zoneCode(), 100);
    maps.code = 232;
    second.selectZoneForPosition(1, 1);
    EXPECT_EQ(second.zoneCode(), 232);
}

TEST_F(RasterLayerTest, NoRegionIndexNoImagery) {
    writeZoneFile("UTM32N");
    auto layer = makeLayer();
    EXPECT_FALSE(layer->dataAvailable);
    EXPECT_FALSE(layer->update(5712000, 28284000, 5.0f, 0));
}

TEST(RasterLayerLayout, TurnedLayoutsSnapOntoWholeTiles) {
    // Offsets from the first position snap to a multiple of 256 when less than 10 pixels off. 347
    // is 247 away, 9 short of a tile, and moves to 356; 346 is 10 short and stays. Likewise -147
    // is -247 away and moves to -156.
    std::vector<RasterPoint> positions = {{100, 100}, {355, 100}, {347, 100}, {346, 100},
                                          {109, 100}, {110, 100}, {100, 91},  {100, -147}};
    RasterLayer::snapToFirstTile(positions);
    const std::vector<RasterPoint> expected = {{100, 100}, {356, 100}, {356, 100}, {346, 100},
                                               {100, 100}, {110, 100}, {100, 100}, {100, -156}};
    EXPECT_EQ(positions, expected);
}

TEST(RasterLayerGeometry, RotationAndGridAngle) {
    int32_t x = 0, y = 0;
    RasterLayer::rotatePoint(110, 100, 100, 100, 90.0, x, y);
    // The angle is rounded to single precision and the result truncated.
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 109);
    // The conversion to degrees uses 3.14 for pi, so a right angle reads about 90.046; the
    // tolerance is tight enough to tell that from 90.
    EXPECT_NEAR(RasterLayer::gridAngle({0, 0}, {0, 10}), 90.0f * 3.14159265f / 3.14f, 1e-3);
}

// The imagery card's tiles around Vaduz.
TEST(RasterLayerDemo, ImageryCoversVaduzAndIsQueriedOnlyWhenTheViewLeavesIt) {
    if (!std::filesystem::exists(test::kImageryCard + "/RasterData/data.owi")) GTEST_SKIP() << "imagery card not built";
    FakeHost host;
    host.maps = test::kImageryCard + "/maps";
    std::vector<uint16_t> frame(size_t(800) * 480, 0);
    RasterCanvas canvas("");
    canvas.setPixels(frame.data());
    canvas.resize(800, 480);
    RasterLayer layer(host, canvas);
    layer.init();
    ASSERT_TRUE(layer.dataAvailable);
    EXPECT_EQ(layer.zoneCode(), 132);
    layer.setFrame({400, 240, 800, 480});
    const int32_t x = 5712900, y = 28284600;  // Vaduz
    ASSERT_TRUE(layer.update(x, y, 5.0f, 0));
    EXPECT_EQ(layer.level, '1');
    EXPECT_EQ(layer.orientation.letter, 'N');
    EXPECT_GT(layer.tileCount(), 0);
    EXPECT_LE(layer.tileCount(), RasterLayer::kMaxTiles);
    EXPECT_EQ(layer.queries, 1);
    // A move of 20 units stays within the tiles already found, so the query count must not rise.
    EXPECT_TRUE(layer.update(x + 20, y, 5.0f, 0));
    EXPECT_EQ(layer.queries, 1);
    ASSERT_TRUE(layer.draw());
    // The tiles cover the frame: no silver left.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), RasterLayer::kSilver565), 0);
    for (int i = 0; i < layer.tileCount(); ++i) EXPECT_EQ(layer.tileImage(i)->width, 256);
    // Far outside the region: no imagery.
    EXPECT_FALSE(layer.update(x + 6000000, y, 5.0f, 0));

    // Moving: the imagery follows the heading by sectors; the card holds
    // north-up tiles only, so an east-up view has no imagery.
    MatchRecord moving;
    moving.state = MatchRecord::kOnRoad;
    moving.speedKmh = 40;
    host.setVehicle(moving);
    // Heading 100 falls in the east sector. The orientation is set even though update() returns
    // false, so it can be checked afterwards.
    EXPECT_FALSE(layer.update(x, y, 5.0f, 100));
    EXPECT_EQ(layer.orientation.letter, 'E');
    EXPECT_EQ(layer.orientation.mode, 1);
}

}  // namespace
}  // namespace korvel
