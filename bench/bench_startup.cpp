// The whole start of map reading, as a program that answers one question
// does it: the page cache is created, the registry finds and opens the demo
// card's map with its readers, and one nearest-road query is answered.
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

void BM_StartAndNearestRoad(benchmark::State& state) {
    // Large blocks always come fresh from the system and go back to it, as in
    // a new process: otherwise the allocator would hand the page cache memory
    // touched by the previous round and hide what a start really costs.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The middle of Vaduz.
    const int32_t x = korvel::degreesToUnitsD(9.5215);
    const int32_t y = korvel::degreesToUnitsD(47.1410);
    for (auto _ : state) {
        korvel::ScopedPageCache pageCache;
        korvel::AppEnvironment environment;
        environment.setRootFolder(KORVEL_BINARY_DIR "/demo-card/Korvel");
        korvel::MapRegistry registry(environment);
        if (registry.scanMaps() != 1) {
            state.SkipWithError("the demo card's map is missing: build demo_card_map");
            break;
        }
        korvel::NearRoadHit hits[4];
        const int count = registry.entry(0)->mapFile->queryElementsNear(x, y, 540, hits, 4, 0);
        if (count == 0) {
            state.SkipWithError("no road near the middle of Vaduz");
            break;
        }
        benchmark::DoNotOptimize(hits[0].squaredDistance);
    }
}
BENCHMARK(BM_StartAndNearestRoad)->Unit(benchmark::kMicrosecond);

}  // namespace
