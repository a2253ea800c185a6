/*
 * Checks how aerial photographs get onto the map: a level is chosen from scale and latitude, a
 * grid of 256 x 256 tiles is sized to the view, pictures are fetched from a store and decoded into
 * the tiles, and the grid is composed into a frame. A fake store handing out a generated gradient
 * makes fetch counts and pixel colours predictable, while the last test reads tiles from a card's
 * folder. The layer has to be enabled and its grid refreshed before a draw can succeed, and the
 * tiles live in pages of the cache that the fixture sets up.
 */
#include "mapview/AerialImageryLayer.h"

#include "MapViewFixture.h"
#include "datafile/PageCache.h"
#include "geometry/WebMercator.h"
#include "graphics/image/PngWriter.h"
#include "raster/RasterTiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace korvel {
namespace {

constexpr int kSize = ImageryTile::kSize;
// Vaduz, the centre of the demo card's aerial tiles.
constexpr int32_t kVaduzLatitude = int32_t(47.1410 * 600000), kVaduzLongitude = int32_t(9.5215 * 600000);

// A 256 x 256 picture whose pixel (x, y) has red x and green y.
std::vector<uint8_t> gradientJpeg(int width = kSize, int height = kSize) {
    // The uint8_t casts wrap at 256, so a 512 wide picture repeats the ramp. Since colour encodes
    // place, one decoded pixel tells which part of the picture landed there.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 128;
        }
    }
    std::vector<uint8_t> jpeg;
    tools::encodeJpeg(rgb.data(), width, height, 95, jpeg);
    return jpeg;
}

// Copies two bytes instead of casting the pointer, which avoids any alignment or aliasing trouble.
// It fits only the 16-bit formats.
uint16_t pixel565(const ImageryTile& tile, int x, int y) {
    uint16_t value = 0;
    std::memcpy(&value, tile.pixel(x, y), 2);
    return value;
}

// The low three bits are lost, so 255 comes back as 31 << 3 = 248. The tests' margin of 12 has to
// cover this loss as well as the JPEG's.
int red565(uint16_t value) {
    return (value >> 11) << 3;
}
int green565(uint16_t value) {
    return ((value >> 5) & 63) << 2;
}

// A store answering one picture for every tile, counting the fetches and
// failing for the tiles it is told to.
class FakeStore : public ImageryStore {
public:
    bool fetchTile(int32_t column, int32_t row, char letter, char level, std::vector<uint8_t>& header,
                   std::vector<uint8_t>& data) override {
        // Counted and recorded before the check for missing tiles, so a refused fetch still shows
        // in fetches and lastLetter.
        ++fetches;
        lastLetter = letter;
        lastLevel = level;
        header.clear();
        // The key's presence decides, not the bool stored under it; data is left untouched on this
        // path.
        if (missing.count({column, row}) != 0) return false;
        data = picture;
        return true;
    }
    std::vector<uint8_t> picture = gradientJpeg();
    std::map<std::pair<int32_t, int32_t>, bool> missing;
    int fetches = 0;
    char lastLetter = 0, lastLevel = 0;
};

class AerialImageryTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the locals of a test body, so tiles can still give their
    // pages back when they are destroyed.
    ScopedPageCache cache_;
};

TEST_F(AerialImageryTest, WebMercatorPixelsAndLevels) {
    // Longitude 0 is the middle of the world's width: 2^18 tiles x 256 pixels / 2 = 2^25 pixels,
    // and dividing by 256 gives tile 131072.
    EXPECT_EQ(webMercatorX(0, AerialImageryLayer::tilesPerSide('1')), int64_t(1) << 25);
    EXPECT_EQ(webMercatorX(0, AerialImageryLayer::tilesPerSide('1')) >> 8, 131072);
    EXPECT_EQ(webMercatorY(0, AerialImageryLayer::tilesPerSide('4')), int64_t(1) << 22);
    EXPECT_EQ(AerialImageryLayer::tilesPerSide('4'), int64_t(1) << 15);

    FakeStore store;
    AerialImageryLayer layer(store);
    // A larger scale takes a coarser level until none fits. At 60 degrees, scale 25 moves from
    // level '3' to '4', and scale 28, still shown on the equator, has no level left.
    struct Case {
        float scale;
        int32_t latitude;
        bool shown;
        char level;
    } cases[] = {
        {7.0f, 0, true, '2'},
        {6.0f, 0, true, '1'},
        {25.0f, 0, true, '3'},
        {28.0f, 0, true, '4'},
        {30.5f, 0, false, 0},
        {30.5f, 60 * 600000, false, 0},
        {25.0f, 60 * 600000, true, '4'},
        {28.0f, 60 * 600000, false, 0},  // the levels shrink with the latitude's cosine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(layer.chooseLevel(c.scale, c.latitude), c.shown);
        if (c.shown) {
            EXPECT_EQ(layer.level, c.level);
        }
    }
    layer.chooseLevel(7.0f, 0);
    // levelScale belongs to the chosen level '2', about 6.449, and not to the 7.0 that was asked
    // for.
    EXPECT_NEAR(layer.levelScale, 2 * 3.2246, 0.001);
}

TEST_F(AerialImageryTest, CentreCellOfEvenAndOddGrids) {
    // Four cells have two middle ones, 1 and 2, and the second argument picks between them; with
    // three cells the middle is 1 whichever value is passed.
    EXPECT_EQ(AerialImageryLayer::centreCell(4, 100), 1);
    EXPECT_EQ(AerialImageryLayer::centreCell(4, 127), 1);
    EXPECT_EQ(AerialImageryLayer::centreCell(4, 200), 2);
    EXPECT_EQ(AerialImageryLayer::centreCell(3, 100), 1);
    EXPECT_EQ(AerialImageryLayer::centreCell(3, 200), 1);
}

TEST_F(AerialImageryTest, PlaceholderInEachFormat) {
    // Expected bytes stand in memory order. Wheat (245, 222, 179) in RGB565 is 30 << 11 | 55 << 5
    // | 22 = 63222; BGR565 swaps red and blue, giving 46846 = 0xB6FE with the low byte first.
    struct Case {
        int format;
        std::vector<uint8_t> wheat, grey;
    } cases[] = {
        {kImageryRgb565, {0xF6, 0xF6}, {0x69, 0x2A}},  // 63222 and 10857
        {kImageryBgr565, {0xFE, 0xB6}, {0x65, 0x4A}},  // 46846 and 19045
        {kImageryRgb24, {245, 222, 179}, {47, 79, 79}},
        {kImageryRgb32, {0xB3, 0xDE, 0xF5, 0}, {0x4F, 0x4F, 0x2F, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::unique_ptr<ImageryTile> tile = ImageryTile::create(c.format, 0);
        ASSERT_NE(tile, nullptr);
        const size_t bpp = size_t(tile->bytesPerPixel());
        ASSERT_EQ(bpp, c.wheat.size());
        EXPECT_EQ(std::vector<uint8_t>(tile->pixel(0, 0), tile->pixel(0, 0) + bpp), c.grey);
        EXPECT_EQ(std::vector<uint8_t>(tile->pixel(7, 0), tile->pixel(7, 0) + bpp), c.wheat);
        EXPECT_EQ(std::vector<uint8_t>(tile->pixel(3, 255), tile->pixel(3, 255) + bpp), c.wheat);
        EXPECT_EQ(std::vector<uint8_t>(tile->pixel(255, 254), tile->pixel(255, 254) + bpp), c.wheat);
        EXPECT_EQ(std::vector<uint8_t>(tile->pixel(254, 254), tile->pixel(254, 254) + bpp), c.grey);
    }
}

TEST_F(AerialImageryTest, TilesTakeCachePagesAndGiveThemBack) {
    std::unique_ptr<ImageryTile> tile = ImageryTile::create(kImageryRgb565, 3);
    ASSERT_NE(tile, nullptr);
    // 65536 pixels of 2 bytes fill exactly 32 pages of 4096. At 3 bytes a page holds 1365 whole
    // pixels, and 48 x 1365 = 65520 falls short of 65536, hence 49.
    EXPECT_EQ(tile->pageCount(), 32);
    EXPECT_EQ(ImageryTile::create(kImageryRgb24, 4)->pageCount(), 49);
    PageCache& cache = cache_.cache();
    const int slot = tile->pageSlot(1);
    EXPECT_EQ(cache.refCount(slot), 1u);
    // The key joins the owner flag, the tile's number 3 and the byte offset of page 1. The flag
    // keeps tile 3 apart from map file 3.
    EXPECT_EQ(cache.key(slot), kImageryTileOwner | 3u | 4096u);
    // Closing map file 3 forgets its pages, not the tile's.
    cache.purgeOwner(3);
    EXPECT_EQ(cache.refCount(slot), 1u);
    tile.reset();
    EXPECT_EQ(cache.refCount(slot), 0u);
}

TEST_F(AerialImageryTest, DecodesColourAndGreyAndIgnoresOtherSizes) {
    std::unique_ptr<ImageryTile> tile = ImageryTile::create(kImageryRgb565, 0);
    const std::vector<uint8_t> colour = gradientJpeg();
    ASSERT_TRUE(tile->decodeJpeg(colour.data(), colour.size()));
    EXPECT_NEAR(red565(pixel565(*tile, 200, 10)), 200, 12);
    EXPECT_NEAR(green565(pixel565(*tile, 200, 10)), 10, 12);

    // Turned east up, the picture's top-right corner (x 255, y 0) comes to
    // the top-left.
    ASSERT_TRUE(tile->decodeJpeg(colour.data(), colour.size(), 1));
    // Without the turn red would be near 0 here, far outside the margin.
    EXPECT_NEAR(red565(pixel565(*tile, 0, 0)), 255, 12);
    EXPECT_NEAR(green565(pixel565(*tile, 0, 0)), 0, 12);

    std::vector<uint8_t> grey(size_t(kSize) * kSize, 200), greyJpeg;
    // The last argument is the number of components: one grey sample per pixel, which decoding
    // must spread over all three channels.
    tools::encodeJpeg(grey.data(), kSize, kSize, 95, greyJpeg, 1);
    std::unique_ptr<ImageryTile> wide = ImageryTile::create(kImageryRgb24, 1);
    ASSERT_TRUE(wide->decodeJpeg(greyJpeg.data(), greyJpeg.size()));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(wide->pixel(100, 100)[i], 200, 2);

    // Wrong sizes and broken data leave the tile as it was.
    const std::vector<uint8_t> before(tile->pixel(0, 0), tile->pixel(0, 0) + 2);
    for (const std::vector<uint8_t>& bad :
         {gradientJpeg(255, 256), gradientJpeg(512, 512), std::vector<uint8_t>(colour.begin(), colour.begin() + 40),
          std::vector<uint8_t>{}}) {
        EXPECT_FALSE(tile->decodeJpeg(bad.data(), bad.size()));
        EXPECT_EQ(std::vector<uint8_t>(tile->pixel(0, 0), tile->pixel(0, 0) + 2), before);
    }
}

TEST_F(AerialImageryTest, GridFollowsTheView) {
    FakeStore store;
    AerialImageryLayer layer(store);
    layer.refreshGrid(240, 320, 120, 160, kImageryRgb565);
    EXPECT_EQ(layer.flags(), 0);  // not enabled: nothing happens
    layer.setEnabled(true);
    layer.refreshGrid(240, 320, 120, 160, kImageryRgb565);
    EXPECT_EQ(layer.flags(), ImageryTileLayer::kReady);
    EXPECT_EQ(layer.columns(), 3);
    EXPECT_EQ(layer.rows(), 3);

    // Growing keeps the tiles there were; shrinking gives the pages back.
    ImageryTile* first = layer.tile(0, 0);
    layer.refreshGrid(800, 480, 400, 240, kImageryRgb565);
    EXPECT_EQ(layer.columns() * layer.rows(), 5 * 4);
    EXPECT_EQ(layer.tile(0, 0), first);
    // The slot number is noted while the tile exists, because shrinking from 20 tiles to 9
    // destroys it and only the cache can then be asked.
    const int lastSlot = layer.tile(3, 4)->pageSlot(0);
    EXPECT_EQ(cache_.cache().refCount(lastSlot), 1u);
    layer.refreshGrid(240, 320, 120, 160, kImageryRgb565);
    EXPECT_EQ(layer.tileCount(), 9u);
    EXPECT_EQ(cache_.cache().refCount(lastSlot), 0u);

    // A 32-bit request is served with 24-bit tiles, so callers must read pixelFormat() rather than
    // assume the format they passed.
    layer.refreshGrid(240, 320, 120, 160, kImageryRgb32);
    EXPECT_EQ(layer.pixelFormat(), kImageryRgb24);
    EXPECT_EQ(layer.tile(1, 1)->format(), kImageryRgb24);
}

TEST_F(AerialImageryTest, DrawFetchesOnceAndPlacesTheCentreTile) {
    FakeStore store;
    AerialImageryLayer layer(store);
    EXPECT_FALSE(layer.draw(kVaduzLongitude, kVaduzLatitude, 7.0f, 0));  // no grid yet
    layer.setEnabled(true);
    layer.refreshGrid(240, 320, 120, 160, kImageryRgb565);
    ASSERT_TRUE(layer.draw(kVaduzLongitude, kVaduzLatitude, 7.0f, 0));
    EXPECT_EQ(store.fetches, 9);
    EXPECT_EQ(store.lastLetter, 'N');
    const int64_t n = AerialImageryLayer::tilesPerSide(layer.level);
    const int64_t px = webMercatorX(kVaduzLongitude, n), py = webMercatorY(kVaduzLatitude, n);
    EXPECT_EQ(layer.centreColumn, px >> 8);
    EXPECT_EQ(layer.centreRow, py >> 8);
    // The position lies at the view centre.
    EXPECT_EQ(layer.originX() + layer.centreCellColumn * kSize + int(px % kSize), 120);
    EXPECT_EQ(layer.originY() + layer.centreCellRow * kSize + int(py % kSize), 160);

    // Same tile, level and mode: nothing is decoded again.
    EXPECT_TRUE(layer.draw(kVaduzLongitude + 1, kVaduzLatitude, 7.0f, 0));
    EXPECT_EQ(store.fetches, 9);
    EXPECT_TRUE(layer.checkPosition(kVaduzLongitude + 1, kVaduzLatitude));

    // Another orientation fetches again; a missing tile ends the draw.
    layer.orientation.mode = 1;
    // The tile right of the centre lies inside the three-wide grid, so the draw is bound to ask
    // for it.
    store.missing[{int32_t(px >> 8) + 1, int32_t(py >> 8)}] = true;
    EXPECT_FALSE(layer.draw(kVaduzLongitude, kVaduzLatitude, 7.0f, 30));
    EXPECT_EQ(store.lastLetter, 'E');
    // 60 is the 90 degrees of east less the 30 asked for.
    EXPECT_EQ(layer.orientation.rotation, 60);
    // A grid left half filled must not count as current, or a later draw at the same place would
    // skip fetching.
    EXPECT_FALSE(layer.gridCurrent);
}

// The imagery card's tiles around Vaduz lie under an 800 x 480 view at every
// level; the composed frame is written for a look.
TEST_F(AerialImageryTest, DemoCardTilesFillTheView) {
    TileFolderStore store(test::kImageryCard + "/AerialImagery");
    AerialImageryLayer layer(store);
    layer.setEnabled(true);
    layer.refreshGrid(800, 480, 400, 240, kImageryRgb565);
    std::vector<uint16_t> frame(size_t(800) * 480, 0);
    for (float scale : {3.0f, 5.0f, 9.0f, 18.0f}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(layer.draw(kVaduzLongitude, kVaduzLatitude, scale, 0));
        layer.composeInto(reinterpret_cast<uint8_t*>(frame.data()), 800, 480);
        // No placeholder line and no unset pixel is left in the view.
        for (size_t i = 0; i < frame.size(); i += 97) {
            // 97 does not divide the row length of 800, so the samples fall on different columns
            // from row to row. Zero is the frame's initial value and 63222 the placeholder's wheat
            // in RGB565.
            ASSERT_NE(frame[i], 0);
            ASSERT_NE(frame[i], 63222);
        }
    }
    // The saved picture is the one composed last, at scale 18.
    EXPECT_TRUE(writeRgb565Png(std::string(KORVEL_BINARY_DIR) + "/aerial-vaduz.png", frame.data(), 800, 480));
}

}  // namespace
}  // namespace korvel
