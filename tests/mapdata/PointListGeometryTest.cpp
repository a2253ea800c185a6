/*
 * Builds a four-node road map and a three-segment route over it, then checks the measures, vectors
 * and point lists taken from them. Coordinates are map units of 0.1852 m at the equator, while
 * most distances passed in and returned are metres, so expected values are converted by that
 * factor. The last road is stored against the direction of travel, which shows whether a function
 * follows the route or the stored point order. Segments are linked in both directions because the
 * functions walk ahead and behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RoadMapFixture.h"
#include "mapdata/PointListGeometry.h"

namespace korvel {
namespace {

using mapwriter::MapContentWriter;
using mapwriter::Road;

constexpr int32_t kX = 600000;

class RouteGeometryTest : public test::RoadMapTest {
protected:
    // A - B - C along the equator, 1000 units (185.2 m) each, then north to D.
    void SetUp() override {
        a = content.addNode({kX, 0});
        b = content.addNode({kX + 1000, 0});
        c = content.addNode({kX + 2000, 0});
        d = content.addNode({kX + 2000, 1000});
        ab = content.addRoad(road(a, b, {{kX, 0}, {kX + 500, 0}, {kX + 1000, 0}}));
        bc = content.addRoad(road(b, c, {{kX + 1000, 0}, {kX + 2000, 0}}));
        // Stored from D to C, driven from C to D.
        dc = content.addRoad(road(d, c, {{kX + 2000, 1000}, {kX + 2000, 0}}));
        // Opening comes before the segments are filled, because they take the pointer of the
        // opened map.
        open(content);
        const uint32_t starts[3] = {a, b, c};
        const uint32_t roads[3] = {ab, bc, dc};
        for (int i = 0; i < 3; ++i) {
            segments[i].startNode = starts[i];
            segments[i].map = map.get();
            segments[i].link.linkId = content.elementOffset(roads[i]);
            segments[i].next = i < 2 ? &segments[i + 1] : nullptr;
            segments[i].previous = i > 0 ? &segments[i - 1] : nullptr;
            segments[i].lengthMetres = 185;
        }
    }

    static Road road(uint32_t from, uint32_t to, std::vector<MapPoint> points) {
        Road r;
        r.from = from;
        r.to = to;
        r.points = std::move(points);
        return r;
    }

    MapContentWriter content;
    uint32_t a = 0, b = 0, c = 0, d = 0, ab = 0, bc = 0, dc = 0;
    RouteSegment segments[3];
};

TEST_F(RouteGeometryTest, ElementMeasures) {
    const MapFile* m = map.get();
    // Pieces are truncated to whole units (the fast root reads 500 as 499.x).
    EXPECT_EQ(elementLength(content.elementOffset(ab), m), 184u);
    EXPECT_EQ(elementLength(0, m), 0u);
    float metres = 0;
    EXPECT_TRUE(projectedOffsetOnElement({kX + 250, 10}, content.elementOffset(ab), a, m, metres));
    EXPECT_NEAR(metres, 250 * 0.1852, 0.5);
    // The same point measured from the other end: 1000 - 250 = 750 units.
    EXPECT_TRUE(projectedOffsetOnElement({kX + 250, 10}, content.elementOffset(ab), b, m, metres));
    EXPECT_NEAR(metres, 750 * 0.1852, 0.5);
    // The point lies before A, so neither piece holds its projection; the call fails and resets
    // the distance. The exact variant reports the full length of 185.2 m for the same point, and
    // -1 without a map.
    EXPECT_FALSE(projectedOffsetOnElement({kX - 300, 0}, content.elementOffset(ab), a, m, metres));
    EXPECT_EQ(metres, 0.0f);
    EXPECT_NEAR(projectedOffsetOnElementExact({kX - 300, 0}, content.elementOffset(ab), a, m), 185.2, 0.5);
    EXPECT_EQ(projectedOffsetOnElementExact({kX, 0}, content.elementOffset(ab), a, nullptr), -1.0f);

    // From the end away from the node, towards it.
    EXPECT_EQ(elementDirectionAtNode(content.elementOffset(ab), a, m), (MapPoint{-500, 0}));
    const MapPoint twenty = elementVectorAtNode(content.elementOffset(ab), b, m);
    // The vector covers 20 m of road: 20 / 0.1852 is about 108 units.
    EXPECT_NEAR(twenty.x, 108, 1);
    EXPECT_EQ(twenty.y, 0);

    EXPECT_FALSE(sameStreetName(m, content.elementOffset(ab), m, content.elementOffset(bc)));
    EXPECT_TRUE(sameStreetName(m, content.elementOffset(ab), m, content.elementOffset(ab)));
}

TEST_F(RouteGeometryTest, SegmentVectorsFollowTheTravelDirection) {
    const MapPoint back = segmentBackVector(segments[2]);  // from D back towards C
    EXPECT_EQ(back.x, 0);
    EXPECT_NEAR(back.y, -108, 1);
    const MapPoint exit = segmentExitVector(segments[2]);
    // The road is stored southwards, from D to C, so the northward vector shows that the travel
    // direction is applied.
    EXPECT_EQ(exit, (MapPoint{0, 1000}));
    const MapPoint exitAb = segmentExitVector(segments[0]);
    // The vector spans one piece of 500 units, not the 1000 of the whole road.
    EXPECT_EQ(exitAb, (MapPoint{500, 0}));
}

TEST_F(RouteGeometryTest, PointsAheadOnTheRoute) {
    // The segment pointer is advanced by the call, so it has to be set back to the start before
    // the second walk.
    const RouteSegment* at = &segments[0];
    int index = 0;
    MapPoint piece;
    float remaining = -1;
    // 250 m from A: 1350 units, on the second segment.
    MapPoint p = pointAheadOnRoute(at, MapPoint{}, index, piece, 250, remaining);
    EXPECT_EQ(at, &segments[1]);
    EXPECT_NEAR(p.x, kX + 1350, 2);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(remaining, 0.0f);
    // Past the end of the route: its last point, no segment, the rest reported.
    at = &segments[0];
    p = pointAheadOnRoute(at, MapPoint{}, index, piece, 1000, remaining);
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(p, (MapPoint{kX + 2000, 1000}));
    // Three roads of 185.2 m make 555.6 m, which leaves about 444.4 m of the 1000.
    EXPECT_NEAR(remaining, 1000 - 3 * 185.2, 2.0);
}

TEST_F(RouteGeometryTest, ManeuverGeometryAroundTheJunction) {
    std::unique_ptr<GeoPointList> behind = maneuverGeometry(segments[1], 0);
    ASSERT_NE(behind, nullptr);
    // 25 m behind C (135 units) ending at the junction.
    EXPECT_EQ(behind->points().back(), (MapPoint{kX + 2000, 0}));
    EXPECT_NEAR(behind->points().front().x, kX + 2000 - 135, 2);

    std::unique_ptr<GeoPointList> both = maneuverGeometry(segments[1], 50);
    ASSERT_NE(both, nullptr);
    // 50 m past the junction are 270 units north on the road to D.
    EXPECT_NEAR(both->points().back().y, 270, 2);
    EXPECT_EQ(both->points().back().x, kX + 2000);

    segments[1].maneuver = 1;
    segments[1].bounds = {kX + 1000, 0, kX + 2000, 0};
    segments[2].bounds = {kX + 2000, 0, kX + 2000, 1000};
    ManeuverGroupRules rules;
    rules.startsGroup = [](const RouteSegment&) { return true; };
    // Only the last segment continues the group, so the group has two members. The geometry and
    // the joined bounds are expected on that last one.
    rules.continuesGroup = [this](const RouteSegment& s) { return &s == &segments[2]; };
    attachManeuverGeometry(segments[1], rules);
    EXPECT_EQ(segments[1].groupPosition, 1u);
    EXPECT_EQ(segments[2].groupPosition, 2u);
    ASSERT_NE(segments[2].maneuverGeometry, nullptr);
    EXPECT_EQ(segments[2].bounds, (MapRect{kX + 1000, 0, kX + 2000, 1000}));
    EXPECT_EQ(segments[2].geometryBounds.maxY, 1000);

    MapPoint arrow[6];
    ASSERT_TRUE(maneuverArrowTriangles(segments[2], 20, 25, arrow));
    // The head points north from the apex at D: its tip 25 m beyond the base.
    EXPECT_NEAR(arrow[2].y - arrow[0].y, 135, 2);
    // The base is 20 m wide, again 108 units.
    EXPECT_NEAR(arrow[0].x - arrow[1].x, -108, 2);
    // The first segment was given no maneuver geometry, so there is nothing to draw an arrow from.
    EXPECT_FALSE(maneuverArrowTriangles(segments[0], 20, 25, arrow));
}

}  // namespace
}  // namespace korvel
