// Map matching of one GPS fix on the demo card's real map: a drive through
// Vaduz at 10 m/s, one fix a second, each matched and followed by a second
// of frames.
#include <benchmark/benchmark.h>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapRegistry.h"
#include "navigation/motion/MapRoads.h"
#include "navigation/motion/MotionModel.h"
#include "navigation/positioning/GpsFix.h"

namespace korvel {
namespace {

void BM_MatchFixOnRealMap(benchmark::State& state) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry{environment};
    registry.openMapFile(KORVEL_DEMO_MAP);
    MapRoads roads(registry);
    GpsFix fix;
    fix.speedMs = 10;
    fix.speedKmh = 36;
    fix.heading = 0;
    fix.accuracy = 10;
    fix.quality = GpsFix::kFix3D;
    const int32_t startY = degreesToUnitsD(47.1300);
    const int32_t x = degreesToUnitsD(9.5215);
    int step = 0;
    MotionModel model(roads, fix);
    for (auto _ : state) {
        // Northwards through Vaduz, 10 m a fix, over about 3 km and again.
        fix.longitude = x;
        fix.latitude = startY + static_cast<int32_t>((step++ % 300) * 54);
        benchmark::DoNotOptimize(model.advanceOnRoute(1000, true));
    }
}
BENCHMARK(BM_MatchFixOnRealMap);

}  // namespace
}  // namespace korvel
