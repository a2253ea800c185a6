// The menus and route lists at 800x480: the road book of Ruggell to
// Balzers filled and painted, the settings list filled and laid out, and
// the main menu opened and painted. Each should take well under a frame
// (16 ms).
#include "datafile/PageCache.h"
#include "fakes/FakeHosts.h"
#include "geometry/WorldUnits.h"
#include "navigation/routing/RouteFinder.h"
#include "routing/ToolRoute.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/route/RoadBookDialog.h"
#include "screens/settings/SettingsListDialog.h"
#include "ui/MemoryDialogStack.h"
#include "ui/theme/UIScheme.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";

MapPoint place(double lat, double lon) {
    return {degreesToUnitsD(lon), degreesToUnitsD(lat)};
}

void prepare(MemoryDialogStack& surface) {
    surface.onScreenResized(800, 480);
    UIScheme::current().readDpi(&surface.canvas(), nullptr);
}

// Shows a new dialog, paints the frame, then takes it off again.
template <typename Make>
void showAndPaint(MemoryDialogStack& surface, Make make) {
    UIDialog* dialog = make();
    surface.show(dialog);
    surface.flush();
    surface.close(dialog, false);
    surface.purgePending();
}

void BM_RoadBookFilledAndPainted(benchmark::State& state) {
    ScopedPageCache cache;
    tools::ToolMaps maps;
    if (!maps.open(kCard)) {
        state.SkipWithError("the demo card's map is missing");
        return;
    }
    tools::ToolRouteHost host(RouteOptions{});
    RouteFinder finder(maps.registry(), host);
    const std::string failure =
        tools::computeToolRoute(finder, maps.registry(), place(47.2406, 9.5276), place(47.0662, 9.5006));
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    MemoryDialogStack surface{fakeHosts.stack};
    prepare(surface);
    size_t entries = 0;
    for (auto _ : state) {
        showAndPaint(surface, [&] {
            auto* book = new RoadBookDialog({fakeHosts.menu, surface}, fakeHosts.menu, &finder);
            entries = book->entries().size();
            return book;
        });
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_RoadBookFilledAndPainted)->Unit(benchmark::kMillisecond);

void BM_SettingsListFilledAndLaidOut(benchmark::State& state) {
    MemoryDialogStack surface{fakeHosts.stack};
    prepare(surface);
    for (auto _ : state) {
        showAndPaint(surface, [&] {
            return new SettingsListDialog({fakeHosts.menu, fakeHosts.menu, fakeHosts.menu, surface}, 0);
        });
    }
}
BENCHMARK(BM_SettingsListFilledAndLaidOut)->Unit(benchmark::kMillisecond);

void BM_MainMenuOpenedAndPainted(benchmark::State& state) {
    MemoryDialogStack surface{fakeHosts.stack};
    prepare(surface);
    for (auto _ : state) {
        showAndPaint(surface, [&] { return new MainMenuDialog({fakeHosts.menu, surface}); });
    }
}
BENCHMARK(BM_MainMenuOpenedAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace
