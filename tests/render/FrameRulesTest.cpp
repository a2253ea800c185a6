// The drawing pass's list rules on small maps written for the purpose: area
// polygons cut into grid cells fill the whole polygon, oversized polygons and
// lines are cut at the buffers, the 51st landmark is read over, place labels
// keep to the frame, and a base map takes over the overview scales.
#include "datafile/PageCache.h"
#include "graphics/ImageFixtures.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapFile.h"
#include "render/MapPainter.h"
#include "render/MapRenderer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace korvel::test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr uint8_t kWaterLayer = 15;
constexpr uint16_t kLandmarkCategory = 7;

uint16_t rgb565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// One road near the origin, so that the map has a routing graph.
void addRoad(mapwriter::MapContentWriter& content) {
    mapwriter::Road road;
    road.from = content.addNode({-400, -300});
    road.to = content.addNode({400, -300});
    road.points = {{-400, -300}, {400, -300}};
    road.gridClass = 5;
    content.addRoad(road);
}

class FrameRulesTest : public ::testing::Test {
protected:
    FrameRulesTest() : painter(""), pixels(size_t(kWidth) * kHeight), renderer(&painter) {
        painter.setPixels(pixels.data());
        painter.resize(kWidth, kHeight);
        painter.setRenderer(&renderer);
        renderer.setFrameSize(kWidth, kHeight);
        renderer.setScreenAnchor(kWidth / 2, kHeight / 2);
        renderer.noBudget = true;
        // Water apart from the ocean around the map.
        renderer.scheme().setColour("WaterAreaLayer", 0xFF2040C0, 0);
    }

    // Writes the content as a map with 2000-unit detail cells and opens it.
    MapFile& write(mapwriter::MapContentWriter& content, uint8_t background = 1) {
        mapwriter::MapWriter writer;
        writer.header().countries = {423};
        mapwriter::GridLayout layout;
        layout.detailCellSize = 2000;
        layout.overviewCellSize = 8000;
        layout.backgroundCode = background;
        EXPECT_TRUE(content.writeTo(writer, layout)) << content.error();
        const std::string path = dir.file("map" + std::to_string(maps.size()) + ".map");
        std::string error;
        EXPECT_TRUE(writer.finish(path, &error)) << error;
        maps.push_back(std::make_unique<MapFile>());
        EXPECT_TRUE(maps.back()->open(path)) << maps.back()->lastError();
        return *maps.back();
    }

    void draw(MapPoint centre, float scale) {
        renderer.setCenter(centre.x, centre.y);
        renderer.setScale(scale);
        renderer.drawElements();
    }

    int count(uint16_t colour) const {
        int n = 0;
        for (uint16_t p : pixels) n += p == colour;
        return n;
    }

    ScopedPageCache pageCache;
    TempDir dir;
    std::vector<std::unique_ptr<MapFile>> maps;
    MapPainter painter;
    std::vector<uint16_t> pixels;
    MapRenderer renderer;
};

TEST_F(FrameRulesTest, AreaCutIntoCellsFillsTheWholePolygon) {
    mapwriter::MapContentWriter content;
    addRoad(content);
    // A square across four cells with a square hole, the hole joined to the
    // outer ring by a cut, as the converter writes multipolygons.
    content.addArea(kWaterLayer, {{-1500, -1500},
                                  {2500, -1500},
                                  {2500, 2500},
                                  {500, 2500},
                                  {500, 1500},
                                  {1500, 1500},
                                  {1500, 500},
                                  {500, 500},
                                  {500, 2500},
                                  {-1500, 2500}});
    // The grid spans the points of interest; areas are cut to it.
    content.addPoi(1, {-1600, -1600});
    content.addPoi(1, {2600, 2600});
    MapFile& map = write(content);
    renderer.setMaps({&map});
    draw({500, 500}, 20);
    // 4000 x 4000 units less the 1000 x 1000 hole, at 20 units a pixel.
    const int water = count(rgb565(renderer.scheme().areaLayers[kWaterLayer].fill));
    EXPECT_NEAR(water, (200 * 200 - 50 * 50), 200 * 4 * 2) << dumpFrame("area-cells", pixels.data(), kWidth, kHeight);
    // The hole shows the land of the cells.
    int32_t px = 0, py = 0;
    renderer.worldToScreen(1000, 1000, px, py);
    EXPECT_EQ(pixels[size_t(py) * kWidth + px], rgb565(renderer.scheme().areaLayers[1].fill));
}

TEST_F(FrameRulesTest, OversizedPolygonsAndLinesAreCutAtTheBuffers) {
    mapwriter::MapContentWriter content;
    addRoad(content);
    // A band whose top is a sawtooth of 6000 teeth, inside one cell, as an
    // area and as a river: every point is far enough from the last to be
    // kept, so the buffers fill up.
    std::vector<MapPoint> ring{{-900, -600}, {900, -600}};
    for (int i = 0; i < 6000; ++i) ring.push_back({900 - i * 1800 / 6000, i % 2 ? 600 : 0});
    content.addArea(kWaterLayer, ring);
    content.addLine(13, ring);
    MapFile& map = write(content);
    renderer.setMaps({&map});
    draw({0, 0}, 2);
    // Drawn, cut short: the frame holds water, and nothing ran past a buffer
    // (the sanitizers watch that).
    EXPECT_GT(count(rgb565(renderer.scheme().areaLayers[kWaterLayer].fill)), 1000);
}

TEST_F(FrameRulesTest, TheFiftyFirstLandmarkIsReadOver) {
    mapwriter::MapContentWriter content;
    addRoad(content);
    // 52 landmarks in one cell, one of them outside the view, then a point
    // of interest of the same category: it decodes only when every
    // landmark's numbers were read.
    for (int32_t id = 1; id <= 52; ++id) {
        const MapPoint at = id == 3 ? MapPoint{1200, 1200} : MapPoint{-300 + 10 * id, 100};
        content.addLandmark(kLandmarkCategory, at, id, {at.x - 5, at.y - 5, at.x + 5, at.y + 5});
    }
    content.addPoi(kLandmarkCategory, {150, -150});
    MapFile& map = write(content);
    renderer.setMaps({&map});
    renderer.pois().assignPoiCategory(kLandmarkCategory, 0, 0);
    renderer.pois().setPoiGroupVisible(0, true);
    renderer.pois().setPoiCategoryVisible(kLandmarkCategory, true);
    draw({0, 0}, 2);
    EXPECT_EQ(renderer.landmarksRead, 50);
    EXPECT_EQ(renderer.landmarkIds[49], 50);
    // The one outside the clip rectangle is counted but not kept.
    EXPECT_EQ(renderer.landmarkCount, 49);
    ASSERT_EQ(renderer.markers.count(), 1);
    int32_t px = 0, py = 0;
    renderer.worldToScreen(150, -150, px, py);
    EXPECT_EQ(renderer.markers[0].x, px);
    EXPECT_EQ(renderer.markers[0].y, py);
}

TEST_F(FrameRulesTest, QualityFramesCollectAnInvisibleClassWhileTheListIsShort) {
    // At scale 100 a quality frame draws class 6 and not class 7, yet it
    // still collects class 7 while the frame holds at most 500 segments; a
    // normal frame draws neither.
    struct Case {
        int segments;
        bool quality;
        int class6;
        bool collected;
    };
    for (const Case& c : {Case{400, true, 400, true}, Case{600, true, 600, false}, Case{400, false, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.segments) + (c.quality ? " quality" : " normal"));
        mapwriter::MapContentWriter content;
        // A zigzag across the view, one segment per step.
        mapwriter::Road zigzag;
        for (int i = 0; i <= c.segments; ++i) zigzag.points.push_back({i % 2 ? 10000 : -10000, -11000 + i * 30});
        zigzag.from = content.addNode(zigzag.points.front());
        zigzag.to = content.addNode(zigzag.points.back());
        zigzag.gridClass = 6;
        content.addRoad(zigzag);
        mapwriter::Road minor;
        minor.points = {{-5000, 10000}, {5000, 10000}};
        minor.from = content.addNode(minor.points.front());
        minor.to = content.addNode(minor.points.back());
        minor.gridClass = 7;
        content.addRoad(minor);
        MapFile& map = write(content);
        renderer.setMaps({&map});
        renderer.quality = c.quality;
        renderer.setCenter(1, 1);
        draw({0, 0}, 100);
        EXPECT_EQ(renderer.classStart[7] - renderer.classStart[6], c.class6);
        EXPECT_EQ(renderer.classStart[8] > renderer.classStart[7], c.collected);
    }
}

TEST_F(FrameRulesTest, PlaceLabelsKeepToTheFrame) {
    renderer.setCenter(0, 0);
    renderer.setScale(4);
    renderer.setupView();
    // World positions that land on the frame's last column + 1 and last
    // row + 1: the bottom edge still counts, the right edge does not.
    auto worldAt = [&](int wantX, int wantY) {
        MapPoint p = renderer.screenToWorld(wantX, wantY);
        for (int32_t dx = -8; dx <= 8; ++dx)
            for (int32_t dy = -8; dy <= 8; ++dy) {
                int32_t px = 0, py = 0;
                renderer.worldToScreen(p.x + dx, p.y + dy, px, py);
                if (px == wantX && py == wantY) return MapPoint{p.x + dx, p.y + dy};
            }
        ADD_FAILURE() << "no world point at " << wantX << "," << wantY;
        return p;
    };
    mapwriter::MapContentWriter content;
    addRoad(content);
    const uint32_t bottom = content.addPlace(0, worldAt(kWidth / 2, kHeight), content.nameTokens("Bottom"));
    content.addPlace(0, worldAt(kWidth, kHeight / 2), content.nameTokens("Right"));
    content.addPlace(0, worldAt(kWidth / 2, kHeight / 2), content.nameTokens("Middle"));
    MapFile& map = write(content);
    renderer.setMaps({&map});
    renderer.quality = true;
    draw({0, 0}, 4);
    ASSERT_EQ(renderer.labels.count(), 2);
    std::vector<uint32_t> offsets;
    for (const PlaceLabel& l : renderer.labels) offsets.push_back(l.elementOffset);
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), content.placeOffset(bottom)), offsets.end());
}

TEST_F(FrameRulesTest, BaseMapTakesOverTheOverviewScales) {
    // A base map of green cells with its own place, and a country map.
    mapwriter::MapContentWriter base;
    addRoad(base);
    base.addPlace(0, {200, 200}, base.nameTokens("World"));
    mapwriter::MapContentWriter country;
    addRoad(country);
    country.addPlace(0, {-200, 200}, country.nameTokens("Town"));
    constexpr uint8_t kGreen = 12;
    MapFile& baseMap = write(base, kGreen);
    MapFile& countryMap = write(country);
    renderer.setMaps({&countryMap}, &baseMap);
    renderer.quality = true;
    const uint16_t land = rgb565(renderer.scheme().areaLayers[1].fill);
    struct Case {
        float scale;
        const MapFile* labelsFrom;
    };
    for (const Case& c : {Case{4, &countryMap}, Case{400, &baseMap}}) {
        SCOPED_TRACE(c.scale);
        draw({0, 0}, c.scale);
        ASSERT_EQ(renderer.labels.count(), 1);
        EXPECT_EQ(renderer.labels[0].map, c.labelsFrom);
    }
    // Below the overview scales the country's cells cover the base map's.
    draw({0, 0}, 4);
    EXPECT_EQ(pixels[size_t(kHeight / 2) * kWidth + kWidth / 2 + 40], land);
}

}  // namespace
}  // namespace korvel::test
