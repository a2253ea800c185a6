// The installed-maps screens: the map list of the three-map card filled and
// painted at 800x480 (goal: under 16 ms), the integrity check of the demo
// map (goal: 200 MB/s or more), and a template change in the chooser to the
// new preview frame of Vaduz (goal: under 150 ms).
#include "fakes/FakeHosts.h"
#include "fakes/FakeMapListHost.h"
#include "fakes/FakeMapViewHost.h"
#include "ui/MemoryDialogStack.h"

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapview/MapView.h"
#include "mapview/OverlayPainter.h"
#include "screens/maps/MapListDialog.h"
#include "ui/theme/UIScheme.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

const std::string kBuild = KORVEL_BINARY_DIR;
constexpr int kWidth = 800, kHeight = 480;

// Stubs the registry.
class ListHost : public test::FakeMapListHost {
public:
    explicit ListHost(MapRegistry& registry) : registry_(registry) {}
    MapRegistry* registry() override { return &registry_; }

private:
    MapRegistry& registry_;
};

void BM_MapListFillAndPaint(benchmark::State& state) {
    ScopedPageCache pageCache;
    AppEnvironment environment;
    environment.setRootFolder(kBuild + "/split3-card/Korvel");
    MapRegistry registry(environment);
    if (registry.scanMaps() != 3) {
        state.SkipWithError("the three-map card is missing");
        return;
    }
    ListHost host(registry);
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(kWidth, kHeight);
    UIScheme::current().readDpi(&surface.canvas(), nullptr);
    auto* list = new MapListDialog(host, surface);
    surface.show(list);
    surface.flush();
    for (auto _ : state) {
        list->layout(list->bounds(), surface.canvas());
        list->invalidate();
        surface.flush();
    }
    state.counters["rows"] = double(list->rows().size());
}
BENCHMARK(BM_MapListFillAndPaint)->Unit(benchmark::kMillisecond);

void BM_IntegrityCheck(benchmark::State& state) {
    ScopedPageCache pageCache;
    MapFile map;
    if (!map.open(kBuild + "/demo-card/Korvel/maps/LIE_OSM.map")) {
        state.SkipWithError("demo card map missing");
        return;
    }
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        ChecksumProgress progress;
        // The list's check reports every step to its pane.
        std::atomic<float> seen{0};
        progress.observer = [&](const ChecksumProgress& p) { seen = p.percent.load(); };
        if (!map.verifyChecksum(progress, cancel)) state.SkipWithError("the demo map is damaged");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(map.fileSize()));
}
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kMillisecond);

class PreviewHost : public test::FakeMapViewHost {};

void BM_TemplateChangeToPreviewFrame(benchmark::State& state) {
    ScopedPageCache pageCache;
    MapFile map;
    const std::string card = kBuild + "/demo-card/Korvel";
    if (!map.open(card + "/maps/LIE_OSM.map")) {
        state.SkipWithError("demo card map missing");
        return;
    }
    PreviewHost host;
    OverlayPainter painter{""};
    MapView view(painter, host, nullptr);
    view.setMaps({&map});
    view.collectPoiCategories();
    const std::string templates[] = {card + "/data/day.xml", card + "/data/night.xml"};
    view.loadTemplate(templates[0]);
    // The chooser's preview: 95 % of the width, 80 % of what lies above the row.
    const int width = kWidth * 95 / 100 + 1, height = (kHeight - 150) * 80 / 100;
    view.setScreenAnchor(width / 2, height / 2);
    view.setView(degreesToUnitsD(9.5215), degreesToUnitsD(47.1410), 8.0f, 0, false);
    view.resize(width, height);
    view.setSuspended(false);
    size_t next = 1;
    for (auto _ : state) {
        const uint64_t before = view.framesDrawn();
        view.loadTemplate(templates[next]);
        next = 1 - next;
        while (view.framesDrawn() == before || view.state() != MapView::Idle) std::this_thread::yield();
    }
    view.abortAndWait();
}
BENCHMARK(BM_TemplateChangeToPreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
