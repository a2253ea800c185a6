// The aerial imagery layer decoding a whole tile grid of an 800x480 view
// around Vaduz from the demo card's tile folder (20 tiles of 256x256 into
// page-cache pages), and laying the grid onto the frame. Goal: under 20 ms
// a grid.
#include "datafile/PageCache.h"
#include "mapview/AerialImageryLayer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace korvel;

const std::string kTiles = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/AerialImagery";
constexpr int kWidth = 800, kHeight = 480;
constexpr int32_t kLatitude = int32_t(47.1410 * 600000), kLongitude = int32_t(9.5215 * 600000);

void BM_DecodeTileGrid(benchmark::State& state) {
    ScopedPageCache cache;
    TileFolderStore store(kTiles);
    AerialImageryLayer layer(store);
    layer.setEnabled(true);
    layer.refreshGrid(kWidth, kHeight, kWidth / 2, kHeight / 2, kImageryRgb565);
    for (auto _ : state) {
        layer.gridCurrent = false;
        if (!layer.draw(kLongitude, kLatitude, 5.0f, 0)) {
            state.SkipWithError("the demo card's aerial tiles are missing");
            break;
        }
    }
    state.counters["tiles"] = double(layer.tileCount());
}
BENCHMARK(BM_DecodeTileGrid)->Unit(benchmark::kMillisecond);

void BM_ComposeGrid(benchmark::State& state) {
    ScopedPageCache cache;
    TileFolderStore store(kTiles);
    AerialImageryLayer layer(store);
    layer.setEnabled(true);
    layer.refreshGrid(kWidth, kHeight, kWidth / 2, kHeight / 2, kImageryRgb565);
    std::vector<uint16_t> frame(size_t(kWidth) * kHeight);
    if (!layer.draw(kLongitude, kLatitude, 5.0f, 0)) state.SkipWithError("the demo card's aerial tiles are missing");
    for (auto _ : state) {
        layer.composeInto(reinterpret_cast<uint8_t*>(frame.data()), kWidth, kHeight);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_ComposeGrid)->Unit(benchmark::kMillisecond);

}  // namespace
