// Routing as routetool and maprender --route do it: the maps of a card given
// either way, and the route line drawn being the quickest route.
#include "routing/RouteLine.h"
#include "routing/ToolRoute.h"

#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/PointListGeometry.h"
#include "navigation/routing/RouteFinder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvel {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";
const MapPoint kRuggell{degreesToUnitsD(9.5276), degreesToUnitsD(47.2406)};
const MapPoint kBalzers{degreesToUnitsD(9.5006), degreesToUnitsD(47.0662)};

TEST(ToolRoute, TheMapsOfACardAreFoundFromTheCardOrItsKorvelFolder) {
    ScopedPageCache cache;
    struct Case {
        std::string source;
        std::string root;
    };
    for (const Case& c : {Case{kCard, kCard + "/Korvel"}, Case{kCard + "/Korvel", kCard + "/Korvel"},
                          Case{kCard + "/Korvel/maps/LIE_OSM.map", ""}}) {
        tools::ToolMaps maps;
        EXPECT_TRUE(maps.open(c.source)) << c.source;
        EXPECT_EQ(maps.registry().count(), 1) << c.source;
        EXPECT_EQ(maps.rootFolder(), c.root) << c.source;
    }
    test::TempDir empty;
    tools::ToolMaps none;
    EXPECT_FALSE(none.open(empty.path().string()));
    EXPECT_FALSE(none.open(empty.file("missing.map")));
}

// The geometry of the route the tools' route finder computes with `options`.
std::vector<MapPoint> routeGeometry(const RouteOptions& options) {
    tools::ToolMaps maps;
    EXPECT_TRUE(maps.open(kCard));
    tools::ToolRouteHost host(options);
    RouteFinder finder(maps.registry(), host);
    EXPECT_EQ(tools::computeToolRoute(finder, maps.registry(), kRuggell, kBalzers), "");
    std::vector<MapPoint> line;
    if (!finder.currentRoute()) return line;
    for (const RouteSegment* s = finder.currentRoute()->head(); s; s = s->next)
        appendSegmentGeometry(*s, line, nullptr, nullptr);
    return line;
}

TEST(ToolRoute, TheRouteLineIsTheQuickestRoute) {
    ScopedPageCache cache;
    std::vector<MapPoint> line;
    std::string reason;
    ASSERT_TRUE(tools::computeRouteLine(kCard, kRuggell, kBalzers, line, reason)) << reason;
    const std::vector<MapPoint> quickest = routeGeometry(RouteOptions{.mode = RouteMode::Fastest});
    const std::vector<MapPoint> shortest = routeGeometry(RouteOptions{.mode = RouteMode::Shortest});
    ASSERT_NE(quickest, shortest) << "the trip must tell the two modes apart";
    EXPECT_EQ(line, quickest);
}

TEST(ToolRoute, AnEndFarFromEveryRoadIsNamed) {
    ScopedPageCache cache;
    struct Case {
        MapPoint from, to;
        const char* reason;
    };
    // Across the Rhine from Triesen, where the extract has no roads: the
    // nearest is the dam road on the other bank, some 700 m off, which the
    // place has no way to.
    const MapPoint acrossTheRhine{degreesToUnitsD(9.4780), degreesToUnitsD(47.0800)};
    const Case cases[] = {
        {{degreesToUnitsD(9.5), degreesToUnitsD(40.0)}, kBalzers, "no road within 500 m of the origin"},
        {kRuggell, acrossTheRhine, "no road within 500 m of the destination"},
    };
    for (const Case& c : cases) {
        std::vector<MapPoint> line;
        std::string reason;
        EXPECT_FALSE(tools::computeRouteLine(kCard, c.from, c.to, line, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(line.empty());
    }
}

}  // namespace
}  // namespace korvel
