#include "geometry/Polyline.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

TEST(Polyline, NearestPointOnPolyline) {
    const std::vector<MapPoint> bend{{0, 0}, {1000, 0}, {1000, 1000}};
    struct Case {
        MapPoint position;
        MapPoint expected;
        int index;
    };
    const Case cases[] = {
        {{500, 30}, {500, 0}, 1},         // onto the first piece
        {{1000, 0}, {1000, 0}, 2},        // exactly on the middle vertex
        {{1100, -100}, {1000, 0}, 1},     // outside the elbow: the vertex itself
        {{-50, 10}, {0, 0}, 1},           // before the first point
        {{1000, 1200}, {1000, 1000}, 2},  // past the last point
        {{990, 500}, {1000, 500}, 2},
    };
    for (const Case& c : cases) {
        MapPoint p = c.position;
        EXPECT_EQ(nearestPointOnPolyline(bend, p), c.index) << c.position.x << "," << c.position.y;
        EXPECT_EQ(p, c.expected) << c.position.x << "," << c.position.y;
    }
    // Equidistant vertices: the earlier one decides.
    const std::vector<MapPoint> line{{0, 0}, {100, 0}, {200, 0}};
    MapPoint mid{150, 50};
    EXPECT_EQ(nearestPointOnPolyline(line, mid), 2);
    EXPECT_EQ(mid, (MapPoint{150, 0}));
    // A repeated point makes a piece of length 0: its start point.
    const std::vector<MapPoint> repeated{{0, 0}, {0, 0}};
    MapPoint q{10, 10};
    EXPECT_EQ(nearestPointOnPolyline(repeated, q), 1);
    EXPECT_EQ(q, (MapPoint{0, 0}));
    MapPoint none{1, 1};
    EXPECT_EQ(nearestPointOnPolyline({}, none), -1);
    EXPECT_TRUE(pointAtDistance({}, 10).isUnset());
}

TEST(Polyline, OffsetsAlongLists) {
    const std::vector<MapPoint> line{{0, 0}, {1000, 0}, {1000, 1000}};
    EXPECT_NEAR(projectedOffsetOnPolyline({500, 20}, line, true), 500 * 0.1852, 0.5);
    EXPECT_NEAR(projectedOffsetOnPolyline({990, 500}, line, false), 500 * 0.1852, 0.5);
    EXPECT_EQ(projectedOffsetOnPolyline({1100, -100}, line, true), 0.0f);
    EXPECT_NEAR(offsetOnPolylineSegment({1000, 400}, line, 2, true), 1400 * 0.1852, 0.5);
    // A road that bends back: the position lies on its last piece, though it
    // also falls within the span of the first one, 700 units away.
    const std::vector<MapPoint> hook{{0, 0}, {1000, 0}, {1000, 200}, {200, 1000}};
    EXPECT_NEAR(projectedOffsetOnPolyline({500, 700}, hook, true), (1200 + 707.1) * 0.1852, 1.0);
    EXPECT_NEAR(offsetOnPolylineSegment({1000, 400}, line, 2, false), 600 * 0.1852, 0.5);

    MapPoint zero{0, 0};
    normalizeVector(zero);
    EXPECT_EQ(zero, (MapPoint{0, 0}));
    MapPoint v{300, 400};
    normalizeVector(v);
    EXPECT_NEAR(v.x, 2458, 8);
    EXPECT_NEAR(v.y, 3277, 8);
}

}  // namespace
}  // namespace korvel
