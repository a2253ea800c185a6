// One step of the navigation session while it guides a route on the demo
// card's real map: northwards through Vaduz at 36 km/h, a new reading at
// every step (the worst case: the motion model matches each), the route
// monitor following and the snapshot published to a listener.
#include <benchmark/benchmark.h>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "fakes/FakeGuidanceHost.h"
#include "fakes/FakeRouteFinderHost.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapRegistry.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/guidance/TextVoice.h"
#include "navigation/motion/MapRoads.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/NavigationSession.h"
#include "navigation/session/RouteFollower.h"

namespace korvel {
namespace {

// The receiver as the program's routing host hands it on.
struct RouteHost : test::FakeRouteFinderHost {
    explicit RouteHost(const GpsFix& gps) : gps(gps) {}
    PositionSample fix() const override { return gps.sample(); }
    const GpsFix& gps;
};

struct GuidedHost : test::FakeGuidanceHost {
    bool metricUnits() const override { return true; }
};

struct Counting : GuidanceListener {
    void onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) override {
        benchmark::DoNotOptimize(snapshot.get());
    }
};

void BM_SessionStepWhileNavigating(benchmark::State& state) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry{environment};
    registry.openMapFile(KORVEL_DEMO_MAP);
    if (registry.count() != 1) {
        state.SkipWithError("no demo card map");
        return;
    }
    const int32_t x = degreesToUnitsD(9.5215);
    const int32_t startY = degreesToUnitsD(47.1300);
    GpsFix gps;
    gps.speedMs = 10;
    gps.speedKmh = 36;
    gps.heading = 0;
    gps.accuracy = 10;
    gps.quality = GpsFix::kFix3D;
    gps.longitude = x;
    gps.latitude = startY;
    MapRoads roads(registry);
    MotionModel motion(roads, gps);
    TextVoice voice([](const std::string&) {});
    GuidedHost guided;
    RouteMonitor monitor(guided, voice, nullptr);
    RouteHost routeHost(gps);
    RouteFinder finder(registry, routeHost);
    RouteFollower follower(finder, monitor);
    finder.setOrigin(findNearestRoad(registry, {x, startY}, 2000));
    finder.setDestinationRoad(findNearestRoad(registry, {x, degreesToUnitsD(47.1650)}, 2000));
    if (finder.computeRouteAndWait(60000) != 0 || monitor.stateFlags() == 0) {
        state.SkipWithError("no route guided");
        return;
    }
    NavigationSession session(gps, motion, follower, monitor, [] { return false; });
    Counting listener;
    session.addListener(&listener);
    int step = 0;
    for (auto _ : state) {
        // 0.9 m a step of 90 ms, over about 3 km and again.
        gps.latitude = startY + static_cast<int32_t>((step++ % 3000) * 49 / 10);
        session.step(90);
    }
    session.removeListener(&listener);
}
BENCHMARK(BM_SessionStepWhileNavigating)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvel
