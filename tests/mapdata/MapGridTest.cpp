/*
 * Checks the spatial lookups of an open map: the cells a rectangle touches, the roads nearest to a
 * point and the node at a position. The tests add nodes and roads to a MapContentWriter, and open
 * from the base fixture turns them into the map and graph that are queried. Small cells make short
 * roads cross cell borders. Road handles are turned into element offsets after open, since hits
 * report offsets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "RoadMapFixture.h"

namespace korvel {
namespace {

using mapwriter::GridLayout;
using mapwriter::MapContentWriter;
using mapwriter::Road;

constexpr int32_t kX = 600000;

// Adds a straight road between two new nodes. The result is the writer's handle, which
// elementOffset turns into the offset that a hit carries.
uint32_t addRoad(MapContentWriter& content, MapPoint from, MapPoint to, uint8_t gridClass = 0) {
    Road r;
    r.from = content.addNode(from);
    r.to = content.addNode(to);
    r.points = {from, to};
    r.gridClass = gridClass;
    return content.addRoad(r);
}

class MapGridTest : public test::RoadMapTest {
protected:
    GridLayout smallCells() {
        GridLayout layout;
        layout.detailCellSize = 1000;
        layout.overviewCellSize = 4000;
        return layout;
    }
};

TEST_F(MapGridTest, RectangleQueriesClampAndRemember) {
    MapContentWriter content;
    // Home cell (0, 0); the road reaches into the cell to its right.
    addRoad(content, {kX, 100}, {kX + 1500, 100});
    addRoad(content, {kX + 3500, 2500}, {kX + 3600, 2500}, 5);
    open(content, 2, 18, smallCells());
    const GridDescriptor& grid = map->detailGrid();
    // The roads span 3600 units in x, so cells of 1000 units need four columns.
    ASSERT_EQ(grid.columns, 4u);
    CellQuery state;

    EXPECT_EQ(map->queryRect(state, {grid.maxX + 1, 0, grid.maxX + 10, 10}, 0, 0, nullptr), nullptr);

    // Reaches 500 units past the grid on each side, so the cell range must be clamped. The last
    // column and row come out as the counts, one past the highest index.
    const MapRect all{grid.minX - 500, grid.minY - 500, grid.maxX + 500, grid.maxY + 500};
    EXPECT_EQ(map->queryRect(state, all, 0, 0, nullptr), &grid);
    EXPECT_EQ(state.firstColumn, 0);
    EXPECT_EQ(state.firstRow, 0);
    EXPECT_EQ(state.lastColumn, static_cast<int32_t>(grid.columns));
    EXPECT_EQ(state.lastRow, static_cast<int32_t>(grid.rows));
    EXPECT_TRUE(state.extraCells.empty());

    // Only the right-hand cell: the road's home cell comes in as an extra.
    const MapRect right{grid.minX + 1200, grid.minY + 50, grid.minX + 1400, grid.minY + 150};
    EXPECT_EQ(map->queryRect(state, right, 0, 0, nullptr), &grid);
    EXPECT_EQ(state.extraCells, std::vector<uint32_t>{CellQuery::key(0, 0)});
    state.extraCells.push_back(99);  // untouched when nothing changed
    // The same rectangle again must not rebuild the list; a rebuild would drop the added 99 and
    // leave one entry.
    EXPECT_EQ(map->queryRect(state, right, 0, 0, nullptr), &grid);
    EXPECT_EQ(state.extraCells.size(), 2u);

    // The overview grid from scale 375 on.
    EXPECT_EQ(map->queryRect(state, all, 1, 375, nullptr), &map->overviewGrid());
    EXPECT_EQ(map->queryRect(state, all, 1, 374, nullptr), &grid);

    std::atomic<bool> cancel{true};
    // A new state is needed, since the old one already holds a range. A cancelled query leaves the
    // first column at -1, so no range is remembered.
    CellQuery fresh;
    EXPECT_EQ(map->queryRect(fresh, all, 0, 0, &cancel), nullptr);
    EXPECT_EQ(fresh.firstColumn, -1);
}

TEST_F(MapGridTest, NearestRoadsKeepTheNearestUpToCapacity) {
    MapContentWriter content;
    std::vector<uint32_t> roads;
    // Five roads lie within the radius of 60 but only four hits fit, so the one at 50 must lose
    // its place to a nearer one. Their grid classes run from 1 to 5.
    for (int32_t dy = 10; dy <= 50; dy += 10) roads.push_back(addRoad(content, {kX, dy}, {kX + 100, dy}, dy / 10));
    addRoad(content, {kX, 500}, {kX + 100, 500});
    open(content, 2, 18, smallCells());

    NearRoadHit hits[4];
    const int count = map->queryElementsNear(kX + 50, 0, 60, hits, 4, 0);
    ASSERT_EQ(count, 4);
    std::vector<uint32_t> found;
    for (const NearRoadHit& h : hits) {
        found.push_back(h.offset);
        EXPECT_EQ(h.map, map.get());
        EXPECT_EQ(h.nearest.x, kX + 50);
        // The query point has y = 0 and lies below the middle of the roads, so the distance is the
        // road's own y: 30 gives 900.
        EXPECT_EQ(h.squaredDistance, static_cast<uint64_t>(h.nearest.y) * h.nearest.y);
    }
    // The order of the hits is not part of the check, so both lists are sorted before they are
    // compared.
    std::sort(found.begin(), found.end());
    std::vector<uint32_t> nearest;
    for (int i = 0; i < 4; ++i) nearest.push_back(content.elementOffset(roads[i]));
    std::sort(nearest.begin(), nearest.end());
    EXPECT_EQ(found, nearest) << "the road 50 units away is not among the hits";

    EXPECT_EQ(map->queryElementsNear(kX + 50, 0, 5, hits, 4, 0), 0);
    // Past the end of a road the distance runs to its end point.
    ASSERT_EQ(map->queryElementsNear(kX + 130, 500, 40, hits, 4, 0), 1);
    EXPECT_EQ(hits[0].nearest, (MapPoint{kX + 100, 500}));
    // A road of two points has a single segment, and its index is 1, not 0.
    EXPECT_EQ(hits[0].segmentIndex, 1u);
}

// Nearest-road searches run on several threads at once (the route finder's
// origin, a feed's traffic events, a tap on the map): each finds its own
// roads, whatever the others walk meanwhile.
class MapGridThreads : public MapGridTest {};

TEST_F(MapGridThreads, NearestRoadSearchesAtOnceFindTheirOwnRoads) {
    MapContentWriter content;
    const uint32_t near = addRoad(content, {kX, 100}, {kX + 100, 100});
    const uint32_t far = addRoad(content, {kX + 3500, 2500}, {kX + 3600, 2500}, 5);
    open(content, 2, 18, smallCells());
    const MapPoint places[] = {{kX + 50, 110}, {kX + 3550, 2510}};
    const uint32_t roads[] = {content.elementOffset(near), content.elementOffset(far)};
    // Each thread switches between the two places, and they start at different ones, so that their
    // searches tend to walk different cells at the same time. Every thread counts into its own
    // slot, which avoids shared writes.
    auto search = [&](int first, int* wrong) {
        for (int i = 0; i < 2000; ++i) {
            const int which = (first + i) % 2;
            NearRoadHit hit;
            const int count = map->queryElementsNear(places[which].x, places[which].y, 60, &hit, 1, 0);
            *wrong += count != 1 || hit.offset != roads[which] ? 1 : 0;
        }
    };
    int wrong[2] = {0, 0};
    std::thread other(search, 1, &wrong[1]);
    search(0, &wrong[0]);
    // wrong[1] may be read only after the join, when the other thread has finished writing it.
    other.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

TEST_F(MapGridTest, NodeAtAPosition) {
    MapContentWriter content;
    const uint32_t a = content.addNode({kX, 0});
    const uint32_t b = content.addNode({kX + 1000, 0});
    Road r;
    r.from = a;
    r.to = b;
    r.points = {{kX, 0}, {kX + 500, 200}, {kX + 1000, 0}};
    content.addRoad(r);
    open(content, 2, 18, smallCells());
    // A node is found up to 4 units away along an axis and missed at 5, on either side.
    EXPECT_EQ(map->findNodeAt(kX, 4, *graph, 255), a);
    EXPECT_EQ(map->findNodeAt(kX - 4, 0, *graph, 255), a);
    EXPECT_EQ(map->findNodeAt(kX, 5, *graph, 255), -1);
    EXPECT_EQ(map->findNodeAt(kX + 1000, -4, *graph, 255), b);
    EXPECT_EQ(map->findNodeAt(kX + 1000, -5, *graph, 255), -1);
    // This is a bend in the road's shape, not one of its end nodes, so nothing is found even at
    // the exact position.
    EXPECT_EQ(map->findNodeAt(kX + 500, 200, *graph, 255), -1);
}

}  // namespace
}  // namespace korvel
