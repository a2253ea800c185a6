// The map screen on the demo card at 800x480: a full paint (map frame copy,
// fields, bar and overlays), the map pane's frame copy with the 2 x 2
// stretch, a relayout for a mode change, and the distance and duration
// texts of the heads-up fields.
#include "MemorySurface.h"
#include "core/text/DistanceText.h"
#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"
#include "screens/map/MapDialog.h"
#include "ui/DialogStack.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace korvel;

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

struct PlainHost : MapViewHost {};

// The screen over Vaduz with its first frame drawn.
class MapScreen {
public:
    explicit MapScreen(bool stretch) {
        surface.onScreenResized(800, 480);
        map.open(kCard + "/maps/LIE_OSM.map");
        MapDialogSetup setup;
        setup.host = &host;
        setup.maps = {&map};
        setup.templatePath = kCard + "/data/day.xml";
        setup.stretchMap = stretch;
        std::string error;
        dialog = MapDialog::create(setup, error).release();
        if (dialog == nullptr) return;
        surface.makeRoot(dialog, false);
        dialog->pane().setView(5712000, 28284000, 8.0f, 0, true);
        dialog->mapView().requestRedraw(true);
        for (int i = 0;
             i < 1000 && (dialog->mapView().framesDrawn() == 0 || dialog->mapView().state() != MapView::Idle); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        surface.flush();
    }

    ScopedPageCache cache;
    MapFile map;
    PlainHost host;
    MemorySurface surface;
    MapDialog* dialog = nullptr;
};

void BM_FullPaint(benchmark::State& state) {
    MapScreen screen(false);
    if (screen.dialog == nullptr) {
        state.SkipWithError("no map screen (demo card not built)");
        return;
    }
    for (auto _ : state) {
        screen.dialog->invalidate();
        screen.surface.flush();
        benchmark::DoNotOptimize(screen.surface.pixels.data());
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

// The map pane alone: its frame copy (every frame pixel doubled) and the
// controls over it.
void BM_StretchedFrameCopy(benchmark::State& state) {
    MapScreen screen(true);
    if (screen.dialog == nullptr) {
        state.SkipWithError("no map screen (demo card not built)");
        return;
    }
    RasterCanvas& canvas = screen.surface.canvas();
    for (auto _ : state) {
        screen.dialog->pane().paint(canvas);
        benchmark::DoNotOptimize(screen.surface.pixels.data());
    }
}
BENCHMARK(BM_StretchedFrameCopy)->Unit(benchmark::kMillisecond);

// Into the cursor mode and out of it: two relayouts per iteration.
void BM_ModeChangeRelayout(benchmark::State& state) {
    MapScreen screen(false);
    if (screen.dialog == nullptr) {
        state.SkipWithError("no map screen (demo card not built)");
        return;
    }
    for (auto _ : state) {
        screen.dialog->applyEvent(MapScreenEvent::CursorCommand);
        screen.dialog->applyEvent(MapScreenEvent::CursorAction);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ModeChangeRelayout)->Unit(benchmark::kMicrosecond);

void BM_FormatDistance(benchmark::State& state) {
    uint32_t metres = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatDistance(metres, 10, metres % 2 ? "kph" : "mph", 0));
        metres = (metres + 137) % 20000;
    }
}
BENCHMARK(BM_FormatDistance);

void BM_FormatDuration(benchmark::State& state) {
    uint32_t seconds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatDuration(seconds, 10));
        seconds = (seconds + 97) % 20000;
    }
}
BENCHMARK(BM_FormatDuration);

}  // namespace
