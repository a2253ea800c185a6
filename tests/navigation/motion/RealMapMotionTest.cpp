// A drive along a real street of the demo card's map, with the scatter of a
// real receiver: the match stays on the driven street and the shown vehicle
// keeps close to the true position.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/motion/MapRoads.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RoutingFixture.h"

namespace korvel::test {
namespace {

double metresBetween(MapPoint a, MapPoint b) {
    const double dx = (double(b.x) - a.x) * latitudeCosFactor(a.y) / 1024.0;
    return std::hypot(dx, double(b.y) - a.y) * kMetresPerUnit;
}

TEST(RealMapMotionTest, DriveAlongARealStreetStaysOnIt) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(demoCardFolder());
    MapRegistry registry(environment);
    registry.scanMaps();
    ASSERT_EQ(registry.count(), 1) << "the demo card's map is missing";

    MapRoads roads(registry);
    const RoadPick street = pickAt(registry, 47.1410, 9.5215);  // Vaduz
    ASSERT_TRUE(street.valid());
    std::vector<MapPoint> points;
    ASSERT_TRUE(roads.elementPoints(street, points));

    GpsFix fix;
    MotionModel model(roads, fix);
    int fixes = 0, offStreet = 0;
    double worstGap = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const MapPoint a = points[i - 1], b = points[i];
        const double span = metresBetween(a, b);
        const int heading = geoBearing(a.x, a.y, b.x, b.y);
        for (double along = 0; along < span; along += 10.0) {
            const double f = along / span;
            const MapPoint truth{a.x + static_cast<int32_t>((b.x - a.x) * f),
                                 a.y + static_cast<int32_t>((b.y - a.y) * f)};
            // A scatter of up to 4 m north and south, repeating every 3 fixes.
            const int32_t scatter = static_cast<int32_t>(((fixes % 3) - 1) * 4 / kMetresPerUnit);
            fix.longitude = truth.x;
            fix.latitude = truth.y + scatter;
            fix.heading = heading;
            fix.speedMs = 10;
            fix.speedKmh = 36;
            fix.horizontalAccuracy = 10;
            fix.quality = GpsFix::kFix3D;
            const MatchRecord& r = model.advanceOnRoute(0, true);
            ++fixes;
            // Leave out the street's ends, where the next street may take over.
            const bool inner = metresBetween(truth, points.front()) > 25 && metresBetween(truth, points.back()) > 25;
            if (inner && (r.state != MatchRecord::kOnRoad || r.candidate.hit.offset != street.hit.offset)) ++offStreet;
            if (inner) worstGap = std::max(worstGap, metresBetween(r.position, truth));
            for (int k = 0; k < 10; ++k) model.advanceOnRoute(100, false);
        }
    }
    ASSERT_GT(fixes, 3) << "the street is too short for a drive";
    EXPECT_EQ(offStreet, 0);
    EXPECT_LT(worstGap, 15.0);
}

}  // namespace
}  // namespace korvel::test
