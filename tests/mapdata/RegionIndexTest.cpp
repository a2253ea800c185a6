/*
 * Checks the region index, which maps a point to a named polygon, and the tile files found through
 * it. Index and tile files are written with the writer tools into a temporary folder, then read
 * back through the static functions of RegionIndex. A tile query picks the region under the view,
 * opens that region's file, walks its tree of rectangles and returns the tiles that touch the
 * view. Tiles from an earlier result are handed over instead of being built again. The loaded
 * regions and the folder are shared static state, so the fixture resets them around each test.
 */
#include "mapdata/RegionIndex.h"

#include "raster/RasterIndexWriter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using tools::RegionSpec;
using tools::TileIndexHeader;
using tools::TileIndexWriter;
using tools::TileSpec;

// The first corner is repeated at the end to close the ring, as in the diamond below.
RegionSpec square(const std::string& name, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {name, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
}

class RegionIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the test as well as after it, so regions loaded elsewhere in the same
        // process cannot leak in.
        RegionIndex::clear();
        folder_ = dir_.path().string() + "/";
        RegionIndex::setFolder(folder_);
    }
    void TearDown() override {
        RegionIndex::clear();
        RegionIndex::freeFolder();
    }

    // Replaces the index file with a single region and returns a copy, so the polygon stays valid
    // when the next call loads again. The 1 from load() means success, not a count: an index of
    // two regions gives 1 too.
    RegionPolygon polygon(const RegionSpec& spec) {
        EXPECT_TRUE(tools::writeRegionIndex(folder_, {spec}));
        EXPECT_EQ(RegionIndex::load(folder_), 1);
        return RegionIndex::regions().at(0);
    }

    static std::array<RasterPoint, 4> view(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return {RasterPoint{x0, y0}, RasterPoint{x1, y0}, RasterPoint{x1, y1}, RasterPoint{x0, y1}};
    }

    static TileSpec tile(const std::string& name, int32_t x, int32_t y, uint8_t byte) {
        return {name, x, y, 10, 10, {byte, byte}};
    }

    test::TempDir dir_;
    std::string folder_;
};

TEST_F(RegionIndexTest, EvenOddRuleCountsUpperEndsAndSkipsHorizontalEdges) {
    RegionPolygon sq = polygon(square("sq", 0, 0, 10, 10));
    struct Case {
        int32_t x, y;
        int inside;
    } cases[] = {
        {5, 5, 1},  {5, 10, 1},  // top edge: the vertical edges' upper ends count
        {5, 0, 0},               // bottom edge: lower ends do not count
        {0, 5, 1},  {10, 5, 0},  // crossings must lie strictly right of the point
        {11, 5, 0}, {5, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegionIndex::containsPoint(sq, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    // At a vertex's height only the edge ending there from below counts.
    RegionPolygon diamond = polygon({"d", {{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}});
    // At height 5 two edges end from below, at x = 10 and x = 0. Only the one at 10 lies right of
    // x = 2, so there is one crossing and the point is inside.
    EXPECT_EQ(RegionIndex::containsPoint(diamond, 2, 5), 1);
    // At height 1 the edges cross at x = 4 and x = 6, both to the right. Two crossings are even,
    // so the point is outside.
    EXPECT_EQ(RegionIndex::containsPoint(diamond, 1, 1), 0);
    // The order is left, top, right, bottom, with y growing upwards, so the top value is the
    // larger one.
    EXPECT_EQ(diamond.bounds, (RasterRect{0, 10, 10, 0}));
}

TEST_F(RegionIndexTest, LoadRejectsMissingAndMalformedFiles) {
    EXPECT_EQ(RegionIndex::load(folder_), 0);
    // Two regions are used so that the cut-short case still has a complete first one. The load
    // must drop that one too and leave the list empty.
    std::vector<uint8_t> good = tools::regionIndexBytes({square("a", 0, 0, 5, 5), square("b", 1, 1, 2, 2)});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"wrong magic", {'O', 'J', 0, 0, 0, 0}, "wrong magic"},
        {"negative count", {'O', 'I', 0xFF, 0xFF, 0xFF, 0xFF}, "bad region count"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "region name cut short"},
        {"huge point count",
         {'O', 'I', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
         "point count beyond the end of the file"},
    };
    for (const Case& c : cases) {
        dir_.write("data.owi", std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(RegionIndex::load(folder_), 0) << c.what;
        EXPECT_TRUE(RegionIndex::regions().empty()) << c.what;
        EXPECT_THAT(RegionIndex::lastError(), ::testing::HasSubstr(c.reason)) << c.what;
    }
    dir_.write("data.owi", std::string(good.begin(), good.end()));
    ASSERT_EQ(RegionIndex::load(folder_), 1);
    ASSERT_EQ(RegionIndex::regions().size(), 2u);
    EXPECT_EQ(RegionIndex::regions()[1].name, "b");
}

TEST_F(RegionIndexTest, TileFileComesFromTheFirstRegionHoldingACorner) {
    ASSERT_TRUE(
        tools::writeRegionIndex(folder_, {square("Westmark-Lowlands", 0, 0, 100, 100), square("East", 50, 0, 200, 100),
                                          square("../../etc/x", 300, 300, 400, 400)}));
    std::string path;
    // The rectangle lies in both overlapping squares and the one listed first wins. Its name is
    // cut to ten characters, "Westmark-L".
    EXPECT_EQ(RegionIndex::tileFileFor({60, 50, 70, 40}, path, '1', 'E', folder_), 0);
    EXPECT_EQ(path, folder_ + "1E_Westmark-L");
    // Only the rectangle's right corners lie in East.
    EXPECT_EQ(RegionIndex::tileFileFor({150, 50, 160, 40}, path, '2', 'N', folder_), 0);
    EXPECT_EQ(path, folder_ + "2N_East");
    // Without a matching region the result is 1, and the path left by the previous call is
    // emptied.
    EXPECT_EQ(RegionIndex::tileFileFor({-50, -10, -20, -40}, path, '1', 'N', folder_), 1);
    EXPECT_TRUE(path.empty());
    // The slashes in the name become underscores before it joins the path, so the file stays
    // directly in the folder. The ten-character cut also drops the final "x".
    EXPECT_EQ(RegionIndex::tileFileFor({310, 390, 320, 380}, path, '1', 'N', folder_), 0);
    EXPECT_EQ(path, folder_ + "1N_.._.._etc_");
}

class TileQueryTest : public RegionIndexTest {
protected:
    void SetUp() override {
        // The base version has to run first, because it sets the folder that the region index is
        // written to.
        RegionIndexTest::SetUp();
        ASSERT_TRUE(tools::writeRegionIndex(folder_, {square("Region", 0, 0, 1000, 1000)}));
        header_.text = "LV1-XY";
        header_.rotation = 0;
        header_.scaleTenths = 25;
        for (int i = 0; i < 40; ++i) header_.block.push_back(static_cast<uint8_t>(200 + i));
    }
    std::string tilePath() const { return RegionIndex::tileFilePath(folder_, '1', 'N', "Region"); }

    // The view is fixed at 100 to 300 in both directions, and the tests place their tiles by it.
    // The previous set is not const, since matching tiles are moved out of it. Callers that do not
    // care about the block get a local one.
    int query(TileSet& previous, TileQueryOutput& out, std::vector<uint8_t>* block = nullptr) {
        std::vector<uint8_t> own;
        return RegionIndex::queryTiles('N', '1', view(100, 100, 300, 300), previous, out, block ? block : &own);
    }

    TileIndexHeader header_;
};

TEST_F(TileQueryTest, WalksOverlappingBranchesInOrder) {
    TileIndexWriter w(header_);
    // A node is written before its children, so innerNode() returns the places of the child
    // offsets. Each is filled in just before its child is written, when position() is where that
    // child will begin.
    std::vector<uint32_t> root = w.innerNode({0, 1000, 1000, 0}, 3);
    w.setChildOffset(root[0], w.position());
    w.leaf({tile("t1", 150, 150, 1), tile("far", 600, 600, 2)});
    w.setChildOffset(root[1], w.position());
    w.innerNode({500, 1000, 1000, 500}, 1);  // misses the view: its child is never read
    w.setChildOffset(root[2], w.position());
    w.innerNode({0, 400, 400, 0}, 0);  // no children: the next node is its child
    w.leaf({tile("t3", 295, 295, 3)});
    ASSERT_TRUE(w.save(tilePath()));

    TileSet previous;
    TileQueryOutput out;
    std::vector<uint8_t> block;
    ASSERT_EQ(query(previous, out, &block), RegionIndex::QueryRead);
    // "far" lies outside the view. "t3" covers 295 to 305 and reaches past the edge at 300, but
    // touching the view is enough.
    ASSERT_EQ(out.tiles.results.size(), 2u);
    EXPECT_EQ(out.tiles.results[0]->data, (std::vector<uint8_t>{1, 1}));
    // Position plus size: 150 + 10 = 160 on both axes.
    EXPECT_EQ(out.tiles.results[0]->rectangle, (std::array<int32_t, 4>{150, 150, 160, 160}));
    EXPECT_EQ(out.tiles.results[1]->data, (std::vector<uint8_t>{3, 3}));
    EXPECT_EQ(out.text, "LV1-XY");
    EXPECT_DOUBLE_EQ(out.scale, 2.5);
    EXPECT_EQ(block, header_.block);
}

TEST_F(TileQueryTest, HandsBackPreviousTilesAndFreesTheRest) {
    TileIndexWriter w(header_);
    w.leaf({tile("a", 110, 110, 1), tile("b", 120, 120, 2)});
    ASSERT_TRUE(w.save(tilePath()));
    TileSet previous;
    TileQueryOutput first;
    ASSERT_EQ(query(previous, first), RegionIndex::QueryRead);
    ASSERT_EQ(first.tiles.results.size(), 2u);
    // Kept to compare addresses later: the second query must hand over this very object, not an
    // equal copy.
    const TileResult* a = first.tiles.results[0].get();
    // Words run parallel to the results, so 7 belongs to "a" and 8 to "b". They must travel with
    // their tiles, while the 9 added for the unrelated result disappears with it.
    first.tiles.words = {7, 8};
    // An unrelated previous result is dropped.
    first.tiles.results.push_back(std::make_unique<TileResult>());
    first.tiles.words.push_back(9);

    TileQueryOutput second;
    ASSERT_EQ(query(first.tiles, second), RegionIndex::QueryRead);
    ASSERT_EQ(second.tiles.results.size(), 2u);
    EXPECT_EQ(second.tiles.results[0].get(), a);
    EXPECT_EQ(second.tiles.words, (std::vector<uintptr_t>{7, 8}));
    EXPECT_TRUE(first.tiles.results.empty());
}

TEST_F(TileQueryTest, WalkStopsAtFortyTilesAndOnCycles) {
    TileIndexWriter w(header_);
    uint32_t rootPos = w.position();
    std::vector<uint32_t> root = w.innerNode({0, 1000, 1000, 0}, 2);
    // Without a limit or a check for visited nodes, this offset would lead the walk round in
    // circles before it reached the leaf.
    w.setChildOffset(root[0], rootPos);  // points back at the root
    w.setChildOffset(root[1], w.position());
    std::vector<TileSpec> many;
    // The tiles start at 100 to 149, so all 50 touch the view and only the result limit can cut
    // the list.
    for (int i = 0; i < 50; ++i) many.push_back(tile("t", 100 + i, 100 + i, static_cast<uint8_t>(i)));
    w.leaf(many);
    ASSERT_TRUE(w.save(tilePath()));
    TileSet previous;
    TileQueryOutput out;
    ASSERT_EQ(query(previous, out), RegionIndex::QueryRead);
    EXPECT_EQ(out.tiles.results.size(), RegionIndex::kMaxResults);
    // The words must stop at the same limit, or they would no longer pair up with the tiles.
    EXPECT_EQ(out.tiles.words.size(), RegionIndex::kMaxResults);
}

TEST_F(TileQueryTest, MissingShortOrTruncatedFilesGiveNoTiles) {
    TileSet previous;
    TileQueryOutput out;
    EXPECT_EQ(query(previous, out), RegionIndex::QueryCannotOpen);
    dir_.write("1N_Region", "x");
    EXPECT_EQ(query(previous, out), RegionIndex::QueryShortHeader);

    TileIndexWriter w(header_);
    w.leaf({tile("a", 110, 110, 1), {"big", 120, 120, 10, 10, std::vector<uint8_t>(100, 5)}});
    std::vector<uint8_t> bytes = w.bytes();
    bytes.resize(bytes.size() - 50);  // the second tile's data runs past the end
    dir_.write("1N_Region", std::string(bytes.begin(), bytes.end()));
    // A damaged tile does not fail the query: the tile before it is kept and the file still counts
    // as read.
    ASSERT_EQ(query(previous, out), RegionIndex::QueryRead);
    EXPECT_EQ(out.tiles.results.size(), 1u);

    // A view outside every region: no file, no tiles.
    EXPECT_EQ(RegionIndex::queryTiles('N', '1', view(5000, 5000, 5100, 5100), previous, out, nullptr),
              RegionIndex::QueryRead);
    EXPECT_TRUE(out.tiles.results.empty());
}

TEST_F(TileQueryTest, RotationTurnsTilesAndTheOutputAngle) {
    // At 90 degrees the width of 10 runs down the y axis, from 200 to 190, and the height of 20
    // runs along x, from 100 to 120.
    RasterTileRecord r = RasterTileRecord::fromTile(100, 200, 10, 20, 90);
    EXPECT_EQ(r.corners[1], (RasterPoint{100, 190}));
    EXPECT_EQ(r.corners[2], (RasterPoint{120, 190}));
    EXPECT_EQ(r.corners[3], (RasterPoint{120, 200}));
    EXPECT_EQ(r.bounds(), (RasterRect{100, 200, 120, 190}));

    header_.rotation = 30;
    TileIndexWriter w(header_);
    // An empty leaf is enough, since the output angle depends on the header and not on any tile.
    w.leaf({});
    ASSERT_TRUE(w.save(RegionIndex::tileFilePath(folder_, '1', 'E', "Region")));
    TileSet previous;
    TileQueryOutput out;
    ASSERT_EQ(RegionIndex::queryTiles('E', '1', view(100, 100, 300, 300), previous, out, nullptr),
              RegionIndex::QueryRead);
    // The header holds 30 but the output is 60, so the angle is converted on the way and not
    // copied.
    EXPECT_EQ(out.rotation, 60);
}

}  // namespace
}  // namespace korvel
