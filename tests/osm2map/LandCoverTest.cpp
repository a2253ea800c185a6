// The land cover of the converter: which tags make which area layer, holes
// joined into one ring, and the areas and border of the real extract as the
// converted map stores them, cut into its grid cells.
#include "ConvertedMap.h"

#include "LandCover.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapFile.h"

#include <osmium/builder/attr.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/way.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace korvel::osm2map {
namespace {

// Twice the area a ring encloses, holes taken off.
double twiceArea(const std::vector<MapPoint>& ring) {
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const MapPoint a = ring[i], b = ring[(i + 1) % ring.size()];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

std::optional<uint8_t> layerOfTags(std::initializer_list<std::pair<const char*, const char*>> tags) {
    using namespace osmium::builder::attr;
    osmium::memory::Buffer buffer(1024, osmium::memory::Buffer::auto_grow::yes);
    osmium::builder::add_way(buffer, _id(1), _tags(tags));
    return areaLayerOf(buffer.get<osmium::Way>(0).tags());
}

TEST(LandCoverRules, TagsChooseTheLayer) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> tags;
        std::optional<uint8_t> layer;
    };
    const Case cases[] = {
        {{{"natural", "water"}}, kWaterAreaLayer},
        {{{"waterway", "riverbank"}}, kWaterAreaLayer},
        {{{"landuse", "reservoir"}}, kWaterAreaLayer},
        {{{"landuse", "forest"}}, kGreenAreaLayer},
        {{{"natural", "wood"}}, kGreenAreaLayer},
        {{{"leisure", "park"}}, kGreenAreaLayer},
        {{{"landuse", "residential"}}, kBuildUpAreaLayer},
        {{{"landuse", "industrial"}}, kIndustrialAreaLayer},
        {{{"landuse", "retail"}}, kIndustrialAreaLayer},
        {{{"building", "yes"}}, kOtherBuildingsLayer},
        {{{"building", "church"}}, kMajorBuildingsLayer},
        {{{"building", "yes"}, {"amenity", "place_of_worship"}}, kMajorBuildingsLayer},
        // A building on residential land is a building.
        {{{"building", "house"}, {"landuse", "residential"}}, kOtherBuildingsLayer},
        {{{"building", "no"}}, std::nullopt},
        {{{"landuse", "meadow"}}, std::nullopt},
        {{{"highway", "residential"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags.begin()->first + std::string("=") + c.tags.begin()->second);
        EXPECT_EQ(layerOfTags(c.tags), c.layer);
    }
}

TEST(LandCoverRules, HolesAreJoinedAgainstTheOuterRing) {
    const std::vector<MapPoint> outer{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // Holes given in either direction leave their area out.
    const std::vector<MapPoint> hole{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const std::vector<MapPoint> otherHole{{60, 60}, {60, 90}, {90, 90}, {90, 60}};
    const std::vector<MapPoint> joined = joinHoles(outer, {hole, otherHole});
    EXPECT_EQ(joined.size(), outer.size() + 2 * (hole.size() + 2));
    EXPECT_DOUBLE_EQ(twiceArea(joined) / 2, 100.0 * 100 - 20 * 20 - 30 * 30);
    EXPECT_EQ(joinHoles(outer, {}), outer);
}

class ConvertedLandCover : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(map.open(test::liechtensteinMap().path)) << map.lastError(); }

    // Per area layer, the area of the polygon pieces stored in the detail
    // cells; the count of pieces; the points of the lines of a tag.
    void readCells(std::map<int, double>& areaPerLayer, size_t& pieces, uint32_t lineTag, size_t& linePoints) {
        const GridDescriptor& grid = map.detailGrid();
        for (uint32_t row = 0; row < grid.rows; ++row) {
            for (uint32_t column = 0; column < grid.columns; ++column) {
                ElementReader reader(map, 0);
                if (!map.queryGridCell(grid, reader, column, row)) continue;
                const MapRect box = reader.rect;
                for (int layer = 0; layer < 22; ++layer) {
                    if (!reader.findEntry(16u * layer + 2)) continue;
                    while (reader.tell() < reader.entryEnd) {
                        const uint32_t n = reader.readMbUint32() >> 3;
                        std::vector<MapPoint> piece;
                        int64_t x = box.minX, y = box.minY;
                        for (uint32_t i = 0; i < n; ++i) {
                            x += reader.readMbInt32();
                            y += reader.readMbInt32();
                            // Every piece lies within its cell.
                            ASSERT_TRUE(x >= box.minX && x <= box.maxX && y >= box.minY && y <= box.maxY);
                            piece.push_back({int32_t(x), int32_t(y)});
                        }
                        ASSERT_FALSE(reader.failed());
                        areaPerLayer[layer] += std::abs(twiceArea(piece)) / 2;
                        ++pieces;
                    }
                }
                if (reader.findEntry(lineTag)) {
                    while (reader.tell() < reader.entryEnd) {
                        const uint32_t n = reader.readMbUint32();
                        reader.readMbUint32();
                        reader.readMbUint32();
                        for (uint32_t i = 1; i < n; ++i) {
                            reader.readMbInt32();
                            reader.readMbInt32();
                        }
                        linePoints += n;
                    }
                }
            }
        }
    }

    ScopedPageCache pageCache;
    MapFile map;
};

TEST_F(ConvertedLandCover, AreasAndBorderOfTheExtractAreInTheCells) {
    const LandCover& cover = test::liechtensteinMap().network.landCover();
    std::map<int, double> stored;
    size_t pieces = 0, borderPoints = 0;
    readCells(stored, pieces, kBorderLineTag, borderPoints);
    ASSERT_GT(pieces, cover.areas().size());

    // The pieces add up to the areas: at least those wholly inside the grid,
    // at most all of them.
    const GridDescriptor& grid = map.detailGrid();
    std::map<int, double> inside, all;
    for (const LandArea& area : cover.areas()) {
        const double a = std::abs(twiceArea(area.ring)) / 2;
        all[area.layer] += a;
        const bool whole = std::all_of(area.ring.begin(), area.ring.end(), [&](MapPoint p) {
            return p.x >= grid.minX && p.x <= grid.maxX && p.y >= grid.minY && p.y <= grid.maxY;
        });
        inside[area.layer] += whole ? a : 0;
    }
    for (int layer : {kBuildUpAreaLayer, kIndustrialAreaLayer, kGreenAreaLayer, kMajorBuildingsLayer,
                      kOtherBuildingsLayer, kWaterAreaLayer}) {
        SCOPED_TRACE(layer);
        EXPECT_GT(inside[layer], 0);
        EXPECT_GE(stored[layer], inside[layer] * 0.995);
        EXPECT_LE(stored[layer], all[layer] * 1.005);
    }

    // The border is whole, and runs from Balzers in the south to Ruggell in
    // the north.
    size_t expectedPoints = 0;
    int32_t south = INT32_MAX, north = INT32_MIN;
    for (const std::vector<MapPoint>& way : cover.borders()) {
        expectedPoints += way.size();
        for (MapPoint p : way) {
            south = std::min(south, p.y);
            north = std::max(north, p.y);
        }
    }
    EXPECT_EQ(borderPoints, expectedPoints);
    EXPECT_LT(south, degreesToUnitsD(47.06));
    EXPECT_GT(north, degreesToUnitsD(47.26));
}

}  // namespace
}  // namespace korvel::osm2map
