// The tiling tool repeats the real extract side by side: the copies convert
// into one map and a route from one copy into its neighbour crosses on the
// road that joins them.
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korvel {
namespace {

using ::testing::HasSubstr;

TEST(OsmTile, NeighbouringCopiesAreJoinedByARoad) {
    test::TempDir dir;
    const std::string extract = std::string(KORVEL_SOURCE_DIR) + "/data/osm/liechtenstein-2013-08-03.osm.pbf";
    const test::ToolResult tiled = test::runTool("osmtile", {extract, dir.file("tiled.osm.pbf"), "2"});
    ASSERT_EQ(tiled.status, 0) << tiled.err;
    double east = 0, north = 0;
    ASSERT_EQ(
        std::sscanf(tiled.out.c_str(), "osmtile: 2 x 2 copies, each %lf degrees east and %lf north", &east, &north), 2)
        << tiled.out;
    const test::ToolResult converted = test::runTool("osm2map", {dir.file("tiled.osm.pbf"), dir.file("tiled.map")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    // Ruggell in the first copy to Balzers in the copy east of it.
    char to[64];
    std::snprintf(to, sizeof to, "47.0662,%.4f", 9.5006 + east);
    const test::ToolResult routed =
        test::runTool("routetool", {dir.file("tiled.map"), "--from", "47.2406,9.5276", "--to", to});
    ASSERT_EQ(routed.status, 0) << routed.out << routed.err;
    EXPECT_THAT(routed.out, HasSubstr("\"Tile Road\""));
    EXPECT_EQ(test::runTool("osmtile", {dir.file("missing.osm.pbf"), dir.file("out.osm.pbf"), "2"}).status, 1);
}

}  // namespace
}  // namespace korvel
