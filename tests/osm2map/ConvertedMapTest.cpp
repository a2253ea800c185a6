// The container of the converted Liechtenstein map: deterministic bytes, a
// header and sections that the map file reader accepts.
#include "ConvertedMap.h"
#include "MapBuilder.h"
#include "OsmOracle.h"
#include "TransitMatrix.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/NodeMatrixSection.h"
#include "mapdata/RoadGraphSection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace korvel {
namespace {

// Checks the converted Liechtenstein map from the raw file up to what a running program makes of
// it: its bytes, its header and sections, the text that command line tools print about it, the
// entry the registry builds, and its category table. All tests but the demo card's work on the map
// that test::liechtensteinMap() hands out, and compare the file at its path with the network it
// was written from. Tests that open the file themselves create a ScopedPageCache first, so that it
// is destroyed after the map or registry using it.
TEST(ConvertedMap, SameInputGivesTheSameBytes) {
    const test::ConvertedMap& map = test::liechtensteinMap();
    const test::TempDir other;
    // The network already built is written a second time, into a folder of its own, so the
    // comparison is about the writing step and not about reading the extract.
    const std::string again = other.file("again.map");
    std::string error;
    ASSERT_TRUE(map.builder().write(map.network, again, error)) << error;
    const std::string bytes = test::fileBytes(map.path);
    // A floor on the size, so that two empty or stunted files cannot count as equal.
    ASSERT_GT(bytes.size(), 100000u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of both files on a
    // mismatch.
    EXPECT_TRUE(bytes == test::fileBytes(again));
    // The default build puts the same map on the demo card.
    const std::string card = KORVEL_BINARY_DIR "/demo-card/Korvel/maps/LIE_OSM.map";
    // Without a card the comparison is left out and the test can still pass; the DemoCard test is
    // the one that insists on the file.
    if (std::ifstream(card).good()) {
        EXPECT_TRUE(bytes == test::fileBytes(card));
    }
}

TEST(ConvertedMap, HeaderTextsAndSections) {
    ScopedPageCache pageCache;
    MapFile map;
    ASSERT_TRUE(map.open(test::liechtensteinMap().path)) << map.lastError();
    EXPECT_EQ(map.versionMajor(), 2);
    EXPECT_EQ(map.versionMinor(), 18);
    EXPECT_EQ(map.description(), "Liechtenstein");
    EXPECT_EQ(map.isoCode(), "LIE");
    EXPECT_EQ(map.packageCode(), "ZQ-EUR-LIE-OSM-2013.08");
    EXPECT_EQ(map.releaseText(), "20130803 19:00:02");
    EXPECT_EQ(map.countries(), std::vector<uint16_t>{osm2map::MapIdentity{}.countryCode});
    EXPECT_EQ(map.getFileName(), "LIE_OSM.map");
    EXPECT_FALSE(map.speedsInMph());
    EXPECT_FALSE(map.trafficSide());
    EXPECT_TRUE(map.detailGrid().isValid());
    EXPECT_TRUE(map.overviewGrid().isValid());

    // The whole country lies inside the detail grid.
    const GridDescriptor& grid = map.detailGrid();
    // The grid's corners are in world units, x for longitude and y for latitude, so the degrees
    // are converted first. The bounds are one-sided: the grid may reach further out but must not
    // stop short of them.
    EXPECT_LE(grid.minX, degreesToUnitsD(9.52));
    EXPECT_LE(grid.minY, degreesToUnitsD(47.06));
    EXPECT_GE(grid.maxX, degreesToUnitsD(9.62));
    EXPECT_GE(grid.maxY, degreesToUnitsD(47.26));
    // The default view a first start opens on is the country's town, Vaduz.
    EXPECT_NEAR(unitsToDegreesD(map.origin(0).y), 47.139, 0.002);
    EXPECT_NEAR(unitsToDegreesD(map.origin(0).x), 9.523, 0.002);

    // A section passes with a result other than zero and a length above zero, so an empty section
    // fails too. The id is printed in hex to match this list.
    for (const uint32_t id : {0x2000u, 0x30001u, 0x5000u, 0x5004u, 0x5007u, 0x5008u, 0x500Fu}) {
        uint32_t length = 0;
        EXPECT_NE(map.findSection(id, &length), 0u) << std::hex << id;
        EXPECT_GT(length, 0u) << std::hex << id;
    }

    map.readInfoXml();
    ASSERT_TRUE(map.info().present);
    EXPECT_NE(map.info().aboutText.find("\u00A9 OpenStreetMap contributors, ODbL"), std::string::npos);
    EXPECT_NE(map.info().poiInfoText.find("OpenStreetMap"), std::string::npos);

    // The cancel flag stays false, so the check runs to its end. EXPECT_STREQ compares the
    // characters of the final status, not the pointers.
    ChecksumProgress progress;
    const std::atomic<bool> cancel{false};
    EXPECT_TRUE(map.verifyChecksum(progress, cancel));
    EXPECT_STREQ(progress.status.load(), "Map file is ok!");
}

// What a command line tool of the build printed, its errors after its output.
std::string toolOutput(const std::string& program, const std::vector<std::string>& arguments) {
    // Both streams are joined so that a failed search prints the tool's errors as well, and so
    // that a comparison with the whole text fails on any error output.
    const test::ToolResult result = test::runTool(program, arguments);
    return result.out + result.err;
}

TEST(ConvertedMap, MapdumpAcceptsIt) {
    const std::string out = toolOutput("mapdump", {test::liechtensteinMap().path});
    // The newline belongs to the searched text, or 2.181 would pass for 2.18. The space after
    // 0x2000 below does the same for longer section ids.
    EXPECT_NE(out.find("version 2.18\n"), std::string::npos) << out;
    EXPECT_NE(out.find("iso \"LIE\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("section 0x2000 "), std::string::npos) << out;
    EXPECT_NE(out.find("checksum ok\n"), std::string::npos) << out;
}

TEST(ConvertedMap, MapdumpNamesTheStreetNearRealStreetPositions) {
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    // Keeps the loop from passing with no or hardly any samples.
    ASSERT_GE(oracle.streetSamples.size(), 5u);
    for (const test::StreetSample& sample : oracle.streetSamples) {
        char position[64];
        // Seven decimals are the precision of OpenStreetMap coordinates. The longest text,
        // -90.0000000,-180.0000000 with its end mark, takes 25 bytes, well within the buffer.
        std::snprintf(position, sizeof position, "%.7f,%.7f", sample.lat, sample.lon);
        const std::string out = toolOutput("mapdump", {test::liechtensteinMap().path, "--near", position});
        // The quotes around the name make the whole name match, not just its beginning.
        EXPECT_NE(out.find("nearest \"" + sample.name + "\""), std::string::npos) << position << "\n" << out;
    }
}

// The default build lays out the start of the demo card.
TEST(DemoCard, HoldsTheMapAndTheImagesArchive) {
    const std::string card = KORVEL_BINARY_DIR "/demo-card/Korvel/";
    ASSERT_TRUE(std::ifstream(card + "maps/LIE_OSM.map").good()) << "build the default target first";
    EXPECT_NE(toolOutput("mapdump", {card + "maps/LIE_OSM.map"}).find("checksum ok\n"), std::string::npos);
    EXPECT_EQ(toolOutput("zbitool", {"verify", card + "images.zbi"}), "ok\n");
}

// The map lies in "maps" below a data folder, as on the card; the registry
// finds it there and makes it the map of Liechtenstein.
TEST(ConvertedMap, RegistryMakesItTheMapOfItsCountry) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    // Two steps up from the file: the parent of maps/LIE_OSM.map is the folder maps, and the
    // parent of that is the data folder the registry expects as its root.
    environment.setRootFolder(
        std::filesystem::path(test::liechtensteinMap().path).parent_path().parent_path().string());
    MapRegistry registry(environment);
    ASSERT_EQ(registry.scanMaps(), 1);
    MapEntry* entry = registry.findMapByCountry(osm2map::MapIdentity{}.countryCode);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->hasFlags(MapFlags::Compatible | MapFlags::Chosen));
    ASSERT_NE(entry->routeGraph, nullptr);
    // The stored graph must have as many nodes as the network it was written from.
    EXPECT_EQ(entry->routeGraph->nodeCount(), test::liechtensteinMap().network.nodes().size());
    EXPECT_NE(entry->nameTable, nullptr);
    EXPECT_EQ(entry->maxSnapDistance, 2000u);
    EXPECT_EQ(entry->minNet2Class, 0);
    EXPECT_TRUE(entry->areaExpansion);
    EXPECT_TRUE(entry->policeNumbers);
    EXPECT_TRUE(entry->mapFile->info().present);

    // The node matrix joins junctions of the main roads; a junction reaches
    // itself at no cost and the others along the roads.
    NodeMatrixSection matrix(*entry->mapFile, entry->routeGraph.get());
    ASSERT_TRUE(matrix.load());
    ASSERT_GE(matrix.count(), 10u);
    // The matrix is computed again from the same network to learn which node comes first; the file
    // must keep that node at index 0.
    const uint32_t first = osm2map::buildTransitMatrix(test::liechtensteinMap().network).nodes.front();
    EXPECT_EQ(matrix.findIndex(first), 0);
    const std::vector<NodeMatrixSection::Row>* row = matrix.readRow(first);
    ASSERT_NE(row, nullptr);
    // A row has one cell for each node of the matrix, the starting node included.
    ASSERT_EQ(row->size(), matrix.count());
    size_t reached = 0;
    for (const NodeMatrixSection::Row& cell : *row) {
        // The lower of the two classes decides, so classes 5 and 2 pass by the 2.
        EXPECT_LE(std::min(cell.lowestClassForward, cell.lowestClassBackward), 3) << cell.node;
        if (cell.node == first) {
            EXPECT_EQ(cell.value, 0u);
        }
        // 0xFFFFFFFF marks a node that cannot be reached; any other value is counted, the starting
        // node's own zero too.
        reached += cell.value != 0xFFFFFFFFu ? 1 : 0;
    }
    // At least 95 percent, in whole numbers without a division: of 40 cells 38 must be reached, as
    // 3800 >= 3800, while 37 give 3700 and fail.
    EXPECT_GE(reached * 100, row->size() * 95);
}

TEST(ConvertedMap, CategoryTableNamesTheCategoriesInUse) {
    ScopedPageCache pageCache;
    MapFile map;
    ASSERT_TRUE(map.open(test::liechtensteinMap().path)) << map.lastError();
    auto table = std::make_unique<PoiCategoryTable>();
    map.collectIdList(*table);
    size_t count = 0;
    // The call also sets count, which the loop below needs.
    const osm2map::PoiCategory* categories = osm2map::poiCategories(count);
    for (size_t i = 0; i < count; ++i) {
        const bool used =
            std::any_of(test::liechtensteinMap().network.pois().begin(), test::liechtensteinMap().network.pois().end(),
                        [&](const osm2map::Poi& poi) { return poi.category.category == categories[i].category; });
        const PoiCategoryTable::Category& entry = table->categories[categories[i].category];
        // The bit must agree with the network both ways: set for a category that some POI has,
        // clear for one that none has. The table is indexed by category number, not by the
        // position in the list.
        EXPECT_EQ((entry.flags & 0x40) != 0, used) << categories[i].name;
        if (used) {
            EXPECT_EQ(entry.group, categories[i].group);
            EXPECT_EQ(table->groupUsed[categories[i].group], 1);
        }
    }
    // Checked on its own, without asking whether the network has such a POI.
    EXPECT_NE(table->categories[osm2map::kSpeedCameraCategory].flags & 0x40, 0);
}

}  // namespace
}  // namespace korvel
