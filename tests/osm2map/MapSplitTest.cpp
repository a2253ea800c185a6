// The extract cut into a set of maps along a latitude: every road lands in
// one map, the maps meet at twin nodes that name each other, and each map's
// transit table joins its twin nodes.
#include "ConvertedMap.h"
#include "MapSplit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/LinkList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/NodeMatrixSection.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel::test {
namespace {

// The cutting latitude in degrees. Part 0 is the land north of it and part 1 the land south of it.
constexpr double kNorthOfVaduz = 47.15;

TEST(MapSplit, PartsShareTheirBorderNodesAsTwins) {
    const osm2map::RoadNetwork& whole = liechtensteinMap().network;
    std::string error;
    const auto parts = osm2map::splitNetwork(whole, {kNorthOfVaduz}, osm2map::MapIdentity{}, error);
    ASSERT_EQ(parts.size(), 2u) << error;
    // Equal sums show that no piece was dropped at the cut or put into both parts.
    EXPECT_EQ(parts[0].network.pieces().size() + parts[1].network.pieces().size(), whole.pieces().size());
    // Parts are numbered from north to south: the ISO code gets the digits 1 and 2, and the
    // country code counts up from the default 123.
    EXPECT_EQ(parts[0].identity.isoCode, "LIE1");
    EXPECT_EQ(parts[1].identity.isoCode, "LIE2");
    EXPECT_EQ(parts[0].identity.countryCode, 123);
    EXPECT_EQ(parts[1].identity.countryCode, 124);
    // Map positions count 600000 units to a degree, so 47.15 degrees becomes a y of about
    // 28,290,000.
    const int32_t line = static_cast<int32_t>(kNorthOfVaduz * 600000);
    for (size_t k = 0; k < 2; ++k) {
        const osm2map::MapPart& part = parts[k];
        // A piece goes to the part its first node lies in, and a node exactly on the line counts
        // as north. The far node is not tested.
        for (const osm2map::RoadPiece& piece : part.network.pieces())
            EXPECT_EQ(part.network.nodes()[piece.fromNode].position.y >= line, k == 0);
        // Each twin lies where the other part has a twin that names this one.
        const osm2map::MapPart& other = parts[1 - k];
        // Each part numbers its nodes by itself, so twins can be matched only by their position.
        std::set<std::pair<int32_t, int32_t>> otherTwins;
        for (const osm2map::TwinNode& t : other.twins) {
            EXPECT_EQ(t.neighbourCode, part.identity.countryCode);
            const MapPoint p = other.network.nodes()[t.node].position;
            otherTwins.emplace(p.x, p.y);
        }
        // The lower bound keeps the loop below from passing on an empty list, and the equal counts
        // rule out a twin without a partner.
        EXPECT_GE(part.twins.size(), 5u);
        EXPECT_EQ(part.twins.size(), other.twins.size());
        for (const osm2map::TwinNode& t : part.twins) {
            const MapPoint p = part.network.nodes()[t.node].position;
            EXPECT_EQ(otherTwins.count({p.x, p.y}), 1u) << "twin node " << t.node << " of part " << k + 1;
        }
    }
}

// Writes both parts to disk and reads them back through the registry, so the twin data is checked
// as a reader of the maps gets it.
TEST(MapSplit, WrittenPartsCarryTwinBytesNeighboursAndTransitTables) {
    std::string error;
    const auto parts =
        osm2map::splitNetwork(liechtensteinMap().network, {kNorthOfVaduz}, osm2map::MapIdentity{}, error);
    ASSERT_EQ(parts.size(), 2u) << error;
    ScopedPageCache pageCache;
    TempDir folder;
    for (const osm2map::MapPart& part : parts) {
        osm2map::MapBuilder builder(part.identity);
        // The twins have to be handed over before write(), which puts them into the file.
        builder.setTwins(part.twins);
        ASSERT_TRUE(builder.write(part.network, folder.file("maps/" + osm2map::mapFileName(part.identity)), error))
            << error;
    }
    AppEnvironment environment;
    environment.setRootFolder(folder.path().string());
    MapRegistry registry(environment);
    ASSERT_EQ(registry.scanMaps(), 2);
    for (size_t k = 0; k < 2; ++k) {
        // Maps are looked up by country code, so the test does not depend on the order in which
        // the scan found the files.
        const MapEntry* entry = registry.findMapByCountry(parts[k].identity.countryCode);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->hasFlags(MapFlags::Chosen));
        EXPECT_EQ(entry->mapFile->neighbourCountries(), std::vector<uint16_t>{parts[1 - k].identity.countryCode});
        NodeMatrixSection matrix(*entry->mapFile, entry->routeGraph.get());
        ASSERT_TRUE(matrix.load()) << matrix.lastError();
        // The matrix has exactly one entry for each twin, and the loop below finds every twin in
        // it.
        ASSERT_EQ(matrix.count(), parts[k].twins.size());
        LinkList links;
        for (const osm2map::TwinNode& t : parts[k].twins) {
            EXPECT_GE(matrix.findIndex(t.node), 0);
            ASSERT_TRUE(entry->routeGraph->readNode(t.node, links));
            // The extra byte of a twin's node record names the country code of the map across the
            // border.
            EXPECT_EQ(links.extraByte, t.neighbourCode);
        }
        // A twin reaches itself for nothing; a pair's way there in one row
        // is its way back in the other's.
        ASSERT_NE(matrix.readRow(matrix.nodes()[0]), nullptr);
        // The row is copied, so it stays as it was whatever the next readRow() does with the
        // storage it returns.
        const std::vector<NodeMatrixSection::Row> first = *matrix.readRow(matrix.nodes()[0]);
        ASSERT_NE(matrix.readRow(matrix.nodes()[1]), nullptr);
        const std::vector<NodeMatrixSection::Row> second = *matrix.readRow(matrix.nodes()[1]);
        EXPECT_EQ(first[0].value, 0u);
        // A value packs two 16-bit halves, which swap places when the pair is seen from its other
        // end: 0x00050007 in one row must be 0x00070005 in the other.
        EXPECT_EQ(first[1].value & 0xFFFF, second[0].value >> 16);
        EXPECT_EQ(first[1].value >> 16, second[0].value & 0xFFFF);
        // All bits set would also satisfy the two swapped comparisons, so it has to be ruled out
        // separately.
        EXPECT_NE(first[1].value, 0xFFFFFFFFu);
    }
}

// A refused split returns no parts at all and gives the reason in error.
TEST(MapSplit, RefusesSplitsWithoutRoadsOrCodes) {
    struct Case {
        std::vector<double> latitudes;
        uint16_t code;
        const char* message;
    };
    // No road lies north of 48.0, so the first part would be empty. Three latitudes make four
    // strips, and here the one south of 47.0 is empty. Starting from code 254, the second part
    // would need 255.
    const Case cases[] = {
        {{48.0}, 123, "holds no road"},
        {{47.2, 47.1, 47.0}, 123, "holds no road"},
        {{kNorthOfVaduz}, 254, "would pass 254"},
    };
    for (const Case& c : cases) {
        osm2map::MapIdentity identity;
        identity.countryCode = c.code;
        std::string error;
        EXPECT_TRUE(osm2map::splitNetwork(liechtensteinMap().network, c.latitudes, identity, error).empty());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace korvel::test
