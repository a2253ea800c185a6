// The map screen on the demo card at 800x480: a full paint (map frame copy,
// fields, bar and overlays), the map pane's frame copy with the 2 x 2
// stretch, a relayout for a mode change, and the distance and duration
// texts of the heads-up fields, one tick of the screen while it
// navigates (drawing excluded), a tap that picks, and composing the lane
// pictures of a five-lane road.
#include "core/text/DistanceText.h"
#include "datafile/PageCache.h"
#include "fakes/FakeHosts.h"
#include "fakes/FakeMapViewHost.h"
#include "mapdata/MapFile.h"
#include "mapdata/PoiVisibility.h"
#include "navigation/guidance/JunctionLanes.h"
#include "screens/map/LanePane.h"
#include "screens/map/MapDialog.h"
#include "ui/DialogStack.h"
#include "ui/MemoryDialogStack.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

struct PlainHost : test::FakeMapViewHost {};

// The screen over Vaduz with its first frame drawn.
class MapScreen {
public:
    explicit MapScreen(bool stretch, bool allPois = false) {
        surface.onScreenResized(800, 480);
        map.open(kCard + "/maps/LIE_OSM.map");
        MapDialogSetup setup;
        setup.host = &host;
        setup.menuHost = &fakeHosts.menu;
        setup.places = &fakeHosts.menu;
        setup.screenHost = &fakeHosts.mapScreen;
        setup.stack = &surface;
        setup.maps = {&map};
        setup.templatePath = kCard + "/data/day.xml";
        setup.stretchMap = stretch;
        std::string error;
        dialog = MapDialog::create(setup, error).release();
        if (dialog == nullptr) return;
        surface.makeRoot(dialog, false);
        for (int g = 0; allPois && g < PoiVisibility::kGroups; ++g)
            dialog->mapView().pois().setPoiGroupVisible(g, true);
        for (int c = 0; allPois && c < PoiVisibility::kCategories; ++c) {
            dialog->mapView().pois().setPoiCategoryVisible(c, true);
        }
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
    MemoryDialogStack surface{fakeHosts.stack};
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

// Routing that reports a followed route, and a navigation session's steps
// on a matched road: the tick's own work (day and night, the position, the
// auto-zoom, the fields).
struct NavigatingRoute : MapNavigation {
    bool hasRoute() const override { return true; }
    bool computing() const override { return false; }
    bool isIdle() const override { return false; }
    uint8_t guidanceFlags() const override { return 4; }
    void navigateTo(MapPoint) override {}
    void clearRoute() override {}
    MapPoint destination() const override { return {}; }
    std::string routeSummaryText(bool) const override { return {}; }
    MapRect routeBounds() const override { return {}; }
    RouteSearchProgress searchProgress() const override { return {}; }
    void repeatInstruction() override {}
    void resumeGuidance() override {}
    bool holdItinerary() override { return false; }
    void navigateItinerary() override {}
    void addListener(RouteListener*) override {}
    void removeListener(RouteListener*) override {}
    std::optional<bool> routeRoadSpeedsInMph() const override { return false; }
};

void BM_TickWhileNavigating(benchmark::State& state) {
    PositionSample fix;
    fix.quality = 3;
    fix.position = {5712000, 28284000};
    fix.speedKmh = 50;
    fix.year = 2013;
    fix.month = 8;
    fix.day = 3;
    fix.utcSeconds = 12 * 3600;
    ScopedPageCache cache;
    MapFile map;
    map.open(kCard + "/maps/LIE_OSM.map");
    PlainHost host;
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(800, 480);
    MapDialogSetup setup;
    setup.host = &host;
    setup.menuHost = &fakeHosts.menu;
    setup.places = &fakeHosts.menu;
    setup.screenHost = &fakeHosts.mapScreen;
    setup.stack = &surface;
    setup.maps = {&map};
    setup.templatePath = kCard + "/data/day.xml";
    setup.fixSample = [&fix] { return fix; };
    setup.autoZoomRules = {{0, 50, 3.0f}, {51, 0xFFFFFFFF, 6.0f}};
    std::string error;
    MapDialog* dialog = MapDialog::create(setup, error).release();
    if (dialog == nullptr) {
        state.SkipWithError("no map screen (demo card not built)");
        return;
    }
    surface.makeRoot(dialog, false);
    NavigatingRoute route;
    GuidanceSnapshot step;
    step.moved = true;
    step.match.state = MatchRecord::kOnRoad;
    step.match.position = fix.position;
    dialog->setNavigation(&route, nullptr);
    dialog->startNavigation();
    for (auto _ : state) {
        fix.position.y += 1;
        fix.utcSeconds += 1;
        step.fix = fix;
        step.match.position.y += 1;
        dialog->onGuidance(std::make_shared<const GuidanceSnapshot>(step));
        dialog->tick(90, 90);
    }
    dialog->setNavigation(nullptr, nullptr);
}
BENCHMARK(BM_TickWhileNavigating)->Unit(benchmark::kMicrosecond);

// A tap picking in central Vaduz, with every POI shown: the pickers in
// their order and the bubble; two points in turn, so that no tap is a
// second tap on the shown object.
void BM_TapPick(benchmark::State& state) {
    MapScreen screen(false, true);
    if (screen.dialog == nullptr) {
        state.SkipWithError("no map screen (demo card not built)");
        return;
    }
    const UIPoint points[2] = {{400, 200}, {300, 150}};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.dialog->pickAt(points[i]));
        i ^= 1;
    }
}
BENCHMARK(BM_TapPick)->Unit(benchmark::kMillisecond);

void BM_FormatDistance(benchmark::State& state) {
    uint32_t metres = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatDistance(metres, 10, metres % 2 ? "kph" : "mph", 0));
        metres = (metres + 137) % 20000;
    }
}
BENCHMARK(BM_FormatDistance);

// Five lanes before a right turn: marked, unmarked, an exit lane.
void BM_BuildLanePictures(benchmark::State& state) {
    using namespace LaneArrowBit;
    LaneGuidance road;
    road.maneuverArrows = Right;
    for (const auto& [arrows, recommended, type] : {std::tuple{Left | UTurnLeft, false, 0u},
                                                    {Straight, false, 0u},
                                                    {0u, false, 0u},
                                                    {Straight | Right, true, 0u},
                                                    {0u, true, 1u}}) {
        LaneGuidance::LaneInfo lane;
        lane.arrows = arrows;
        lane.recommended = recommended;
        lane.laneType = type;
        lane.leftDivider = 1;
        road.lanes.push_back(lane);
    }
    LanePane pane;
    pane.setBounds(Rect{0, 0, 239, 59});
    for (auto _ : state) {
        LaneGuidance g = road;
        benchmark::DoNotOptimize(pane.buildLaneImages(&g));
    }
}
BENCHMARK(BM_BuildLanePictures)->Unit(benchmark::kMicrosecond);

void BM_FormatDuration(benchmark::State& state) {
    uint32_t seconds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatDuration(seconds, 10));
        seconds = (seconds + 97) % 20000;
    }
}
BENCHMARK(BM_FormatDuration);

}  // namespace
