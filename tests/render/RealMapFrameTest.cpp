// Frames of the demo card's map of Liechtenstein, drawn as a user sees them;
// a failed test leaves its frame in <build>/test-frames.
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "graphics/ImageFixtures.h"
#include "mapdata/MapFile.h"
#include "render/MapPainter.h"
#include "render/MapRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korvel::test {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
// Longitude comes first here, as x, whereas the maprender command line takes latitude first.
const MapPoint kVaduz{degreesToUnitsD(9.5215), degreesToUnitsD(47.1410)};
const MapPoint kLiechtenstein{degreesToUnitsD(9.555), degreesToUnitsD(47.16)};

// Alpha is dropped and each channel loses its low bits: 0xFF2040C0 becomes 0x2218. Scheme colours
// that differ only in those bits count as the same pixel value.
uint16_t rgb565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// A rough brightness for comparing frames, from 0 for black to 62 + 63 + 20 = 145 for white. Green
// keeps its six bits, red is doubled to match, and blue weighs a third of red.
int luminance(uint16_t p) {
    return ((p >> 11) & 31) * 2 + ((p >> 5) & 63) + (p & 31) * 2 / 3;
}

// Holds everything one rendered frame needs, so that a test can keep several side by side. The
// member order matters: the renderer points to the map and the painter, so it is declared last and
// destroyed first.
class Frame {
public:
    explicit Frame(const std::string& mapPath, int width = 800, int height = 480)
        : painter(""), pixels(size_t(width) * height), renderer(&painter) {
        // The result is kept for the test to judge, since a fatal assertion cannot be used in a
        // constructor and the damaged map may rightly be refused.
        opened = map.open(mapPath);
        painter.setPixels(pixels.data());
        painter.resize(width, height);
        painter.setRenderer(&renderer);
        renderer.setMaps({&map});
        renderer.collectPoiCategories();
        // Every group and category is switched on, so that no point of interest is missing merely
        // because it is hidden.
        for (int g = 0; g < PoiVisibility::kGroups; ++g) renderer.pois().setPoiGroupVisible(g, true);
        for (int c = 0; c < PoiVisibility::kCategories; ++c) renderer.pois().setPoiCategoryVisible(c, true);
        renderer.setFrameSize(width, height);
        renderer.setScreenAnchor(width / 2, height / 2);
        renderer.quality = true;
        renderer.noBudget = true;
    }
    void draw(MapPoint centre, float scale, uint16_t rotation = 0, uint32_t tilt = 0) {
        // Only a tilted draw moves the anchor, and nothing moves it back: a later flat draw on the
        // same Frame keeps the lower anchor. Tests that need the view centre in the middle of the
        // frame draw flat from the start.
        if (tilt) renderer.setScreenAnchor(renderer.frameWidth() / 2, renderer.frameHeight() * 3 / 4);
        renderer.setCenter(centre.x, centre.y);
        renderer.setScale(scale);
        renderer.setRotation(rotation);
        renderer.setTilt(tilt);
        renderer.drawElements();
    }
    int count(uint16_t colour) const {
        int n = 0;
        for (uint16_t p : pixels) n += p == colour;
        return n;
    }
    double meanLuminance() const {
        double sum = 0;
        for (uint16_t p : pixels) sum += luminance(p);
        return sum / static_cast<double>(pixels.size());
    }
    std::string dump(const std::string& name) const {
        return dumpFrame(name, pixels.data(), renderer.frameWidth(), renderer.frameHeight());
    }

    MapFile map;
    bool opened = false;
    MapPainter painter;
    std::vector<uint16_t> pixels;
    MapRenderer renderer;
};

class RealMapFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need not look for
        // the file themselves.
        if (!std::filesystem::exists(mapPath)) GTEST_SKIP() << "demo card map not built";
    }
    ScopedPageCache pageCache;
    const std::string mapPath = kCard + "/maps/LIE_OSM.map";
};

TEST_F(RealMapFrameTest, VaduzAtStreetLevel) {
    Frame f(mapPath);
    ASSERT_TRUE(f.opened);
    ASSERT_TRUE(f.renderer.loadTemplate(kCard + "/data/day.xml"));
    f.draw(kVaduz, 4);
    const MapScheme& s = f.renderer.scheme();
    // Every class is reached at street level, and the roads are painted.
    EXPECT_EQ(f.renderer.classStart[10], f.renderer.segments.count());
    EXPECT_GT(f.renderer.segments.count(), 100);
    int roadPixels = 0;
    // A colour shared by several classes is counted once for each of them, so this is a sum over
    // classes and not strictly a number of pixels.
    for (int c = 0; c < 9; ++c) roadPixels += f.count(rgb565(s.roadClasses[c].fill));
    // The threshold is 7680 pixels, 2 % of the frame. The streamed dump is evaluated only when the
    // check fails, so a passing run writes no image.
    EXPECT_GT(roadPixels, 800 * 480 / 50) << f.dump("vaduz-street");
    // The land of the cells is the country colour, not the ocean.
    EXPECT_GT(f.count(rgb565(s.areaLayers[1].fill)), 800 * 480 / 4) << f.dump("vaduz-street");
    // The frame has to be saved now, because the next draw paints over the same pixels.
    if (HasFailure()) f.dump("vaduz-street");
    // Place names of the wider view lie inside the frame.
    f.draw(kVaduz, 12);
    EXPECT_GT(f.renderer.labels.count(), 0);
    for (const PlaceLabel& l : f.renderer.labels) {
        EXPECT_GE(l.x, 0);
        EXPECT_LT(l.x, 800);
        EXPECT_GE(l.y, 0);
        // Row 480, one past the last, still counts as inside, whereas column 800 does not.
        EXPECT_LE(l.y, 480);
    }
    if (HasFailure()) f.dump("vaduz-street");
}

TEST_F(RealMapFrameTest, WaterWhereTheRhineIs) {
    Frame f(mapPath);
    ASSERT_TRUE(f.renderer.loadTemplate(kCard + "/data/day.xml"));
    // The Rhine runs along the western border, west of Vaduz.
    f.draw({degreesToUnitsD(9.5035), degreesToUnitsD(47.14)}, 30);
    // This entry supplies the water colour here; the land cover test counts areaLayers[15] in the
    // same view.
    const uint16_t water = rgb565(f.renderer.scheme().scalars[0].fill);
    int columns = 0;  // water in the middle band of the frame
    // The band is 80 rows by 300 columns, 24000 pixels, and the count is of single pixels in it.
    for (int y = 200; y < 280; ++y)
        for (int x = 250; x < 550; ++x) columns += f.pixels[size_t(y) * 800 + x] == water;
    EXPECT_GT(columns, 200) << f.dump("rhine");
    // Far from it, in the mountains east of Vaduz, there is none.
    f.draw({degreesToUnitsD(9.60), degreesToUnitsD(47.14)}, 4);
    // The count must be exactly zero, so one pixel of any element in the same 16-bit colour would
    // fail the test.
    EXPECT_EQ(f.count(water), 0) << f.dump("no-rhine");
}

TEST_F(RealMapFrameTest, NightIsDarkerThanDay) {
    Frame day(mapPath), night(mapPath);
    ASSERT_TRUE(day.renderer.loadTemplate(kCard + "/data/day.xml"));
    ASSERT_TRUE(night.renderer.loadTemplate(kCard + "/data/night.xml"));
    day.draw(kVaduz, 8);
    night.draw(kVaduz, 8);
    // Darker is not enough: the night frame's mean must be below half the day's.
    EXPECT_LT(night.meanLuminance() * 2, day.meanLuminance());
    if (HasFailure()) {
        day.dump("vaduz-day");
        night.dump("vaduz-night");
    }
}

TEST_F(RealMapFrameTest, WholeCountryAndPerspective) {
    Frame whole(mapPath);
    ASSERT_TRUE(whole.renderer.loadTemplate(kCard + "/data/day.xml"));
    whole.draw(kLiechtenstein, 100);
    const MapScheme& s = whole.renderer.scheme();
    EXPECT_GT(whole.renderer.segments.count(), 50);
    EXPECT_GT(whole.count(rgb565(s.roadClasses[0].fill)) + whole.count(rgb565(s.roadClasses[2].fill)) +
                  whole.count(rgb565(s.roadClasses[3].fill)),
              500)
        << whole.dump("liechtenstein");
    // The map's grid ends at the border: ocean colour outside, land inside.
    EXPECT_GT(whole.count(rgb565(s.areaLayers[1].fill)), 800 * 480 / 10) << whole.dump("liechtenstein");
    EXPECT_GT(whole.renderer.labels.count(), 3);

    Frame tilted(mapPath);
    ASSERT_TRUE(tilted.renderer.loadTemplate(kCard + "/data/day.xml"));
    tilted.draw(kVaduz, 4, 20, 40);
    EXPECT_GT(tilted.renderer.segments.count(), 100);
    // Far rows (top) show more, so thinner roads; the sky-less frame is
    // filled everywhere with land, roads or water.
    int roadRowsTop = 0, roadRowsBottom = 0;
    // The colour comes from the other frame's scheme, which holds because both loaded day.xml.
    const uint16_t land = rgb565(s.areaLayers[1].fill);
    // A row counts once if at least one of its pixels is not land. Rows 0 to 239 go to the top
    // half and the rest to the bottom, and more than 100 of the 240 rows are needed in each.
    for (int y = 0; y < 480; ++y) {
        int nonLand = 0;
        for (int x = 0; x < 800; ++x) nonLand += tilted.pixels[size_t(y) * 800 + x] != land;
        (y < 240 ? roadRowsTop : roadRowsBottom) += nonLand > 0;
    }
    EXPECT_GT(roadRowsTop, 100) << tilted.dump("vaduz-perspective");
    EXPECT_GT(roadRowsBottom, 100) << tilted.dump("vaduz-perspective");
}

TEST_F(RealMapFrameTest, LandCoverBorderAndStreetNames) {
    Frame f(mapPath);
    ASSERT_TRUE(f.renderer.loadTemplate(kCard + "/data/day.xml"));
    const MapScheme& s = f.renderer.scheme();
    // The wooded slopes east of Vaduz.
    f.draw(kVaduz, 12);
    EXPECT_GT(f.count(rgb565(s.areaLayers[12].fill)), 800 * 480 / 10) << f.dump("vaduz-woods");
    // The Rhine's water between its banks west of Vaduz.
    f.draw({degreesToUnitsD(9.5035), degreesToUnitsD(47.14)}, 30);
    EXPECT_GT(f.count(rgb565(s.areaLayers[15].fill)), 1000) << f.dump("rhine-water");
    // The whole country inside its border.
    f.draw({degreesToUnitsD(9.555), degreesToUnitsD(47.155)}, 280);
    EXPECT_GT(f.count(rgb565(s.scalars[2].fill)), 1500) << f.dump("liechtenstein-border");

    // Street names at street level: each once, inside the frame, written
    // along its road (not all of them level).
    f.draw(kVaduz, 4);
    const auto& names = f.painter.roadNames();
    EXPECT_GE(names.size(), 3u) << f.dump("vaduz-names");
    std::set<std::string> distinct;
    int slanted = 0;
    for (const MapPainter::PlacedText& name : names) {
        distinct.insert(name.text);
        EXPECT_TRUE(name.x >= 0 && name.x < 800 && name.y >= 0 && name.y < 480) << name.text;
        EXPECT_GE(name.dx, 0) << name.text;
        slanted += name.dy != 0;
    }
    // The set drops repeated texts, so equal sizes mean that no name was written twice.
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_GT(slanted, 0) << f.dump("vaduz-names");
}

TEST_F(RealMapFrameTest, PickingAtTheCentreNamesTheStreet) {
    Frame f(mapPath);
    f.draw(kVaduz, 4);
    MapPick first;
    ASSERT_EQ(f.renderer.pickAtScreen(400, 240, first), 1);
    // Centre the view on the middle point of the element found, then pick
    // there: the same street, at no distance.
    PointBuffer points;
    f.map.readElementPolyline(first.elementOffset, points);
    // With fewer than two points the index size / 2 - 1 below would wrap around.
    ASSERT_GE(points.size(), 2u);
    // Halfway between the two middle points, so the new centre lies inside a segment and not on a
    // vertex, where another road could join. Five points give indices 1 and 2, two points give 0
    // and 1.
    const MapPoint middle{
        static_cast<int32_t>((int64_t{points[points.size() / 2 - 1].x} + points[points.size() / 2].x) / 2),
        static_cast<int32_t>((int64_t{points[points.size() / 2 - 1].y} + points[points.size() / 2].y) / 2)};
    f.draw(middle, 4);
    MapPick pick;
    ASSERT_EQ(f.renderer.pickAtScreen(400, 240, pick), 1);
    EXPECT_EQ(pick.elementOffset, first.elementOffset);
    // The bound is 32, the square of one pixel of 4 units on both axes: 16 + 16. It leaves room
    // for rounding the centre and the pixel.
    EXPECT_LE(pick.squaredDistance, 4u * 4u * 2u);
    std::string name;
    f.map.decodeName(pick.elementOffset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
    EXPECT_FALSE(name.empty());
}

TEST_F(RealMapFrameTest, DamagedMapDrawsTheRest) {
    std::ifstream in(mapPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also keeps the overwritten stretch inside the file: a third of 100000 plus 10000 is still
    // well short of the end.
    ASSERT_GT(bytes.size(), 100000u);
    // Overwrite a stretch of the element data with noise.
    uint32_t state = 12345;
    // A generator with a fixed seed gives the same damage in every run, so a failure can be
    // repeated. The byte is taken from bits 16 to 23, as the lowest bits of such a generator
    // repeat after a short period.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 10000; ++i) {
        state = state * 1103515245 + 12345;
        bytes[i] = static_cast<char>(state >> 16);
    }
    const std::string damaged = std::string(KORVEL_BINARY_DIR) + "/test-frames/damaged.map";
    std::filesystem::create_directories(std::filesystem::path(damaged).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // Frame opens it.
    std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Frame f(damaged);
    // A map refused at opening leaves nothing to draw, so that outcome is a skip and not a
    // failure.
    if (!f.opened) GTEST_SKIP() << "the damage reached the checked header";
    // Each scale is drawn flat and tilted, so that the noise is met in several kinds of view;
    // every draw has to return.
    for (float scale : {4.0f, 30.0f, 100.0f, 2000.0f}) {
        f.draw(kLiechtenstein, scale);
        f.draw(kVaduz, scale, 0, 40);
    }
    EXPECT_GT(f.renderer.segments.count(), 0);
}

TEST(MapRendererEmptyTest, NoMapsDrawsTheBackgroundOnly) {
    MapPainter painter("");
    std::vector<uint16_t> pixels(64 * 48, 0);
    painter.setPixels(pixels.data());
    painter.resize(64, 48);
    MapRenderer renderer(&painter);
    painter.setRenderer(&renderer);
    renderer.setFrameSize(64, 48);
    renderer.setCenter(kVaduz.x, kVaduz.y);
    renderer.drawElements();
    // The buffer starts at zero and no map is set, so this colour can only come from the
    // background fill. No template is loaded either, so it is the scheme's built-in colour.
    EXPECT_EQ(pixels[0], rgb565(renderer.scheme().areaLayers[0].fill));
    MapPick pick;
    // With no maps, picking reports nothing found and the marker search returns null.
    EXPECT_EQ(renderer.pickAtScreen(32, 24, pick), 0);
    EXPECT_EQ(renderer.findNearestMarker(32, 24, 0), nullptr);
}

}  // namespace
}  // namespace korvel::test
