// The map view following a drive at street scale with the route overlay:
// frames per second (each iteration moves the view to the next position and
// waits for its frame), and the time from a pan request to the new frame.
// One 800x480 frame with the route finder's route, its turn arrow and the POI
// symbols, drawn on one core. Goal: under 8 ms. What a frame's route stage
// takes of the published route, next to what a copy of its segments would
// cost: the hand-over stays a pointer copy however long the route is.
#include "fakes/FakeMapViewHost.h"
#include "routing/RouteLine.h"

#include "datafile/PageCache.h"
#include "datafile/PoiIconTable.h"
#include "datafile/ZbiArchive.h"
#include "geometry/WorldUnits.h"
#include "graphics/cache/ImageCache.h"
#include "mapdata/MapFile.h"
#include "mapview/MapView.h"
#include "mapview/OverlayPainter.h"
#include "navigation/routing/RouteFinder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace korvel;

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
constexpr int kWidth = 800, kHeight = 480;

class DriveHost : public test::FakeMapViewHost {
public:
    MatchRecord vehicle() const override { return placed; }
    MatchRecord placed;
};

struct Drive {
    ScopedPageCache pageCache;
    MapFile map;
    DriveHost host;
    OverlayPainter painter{""};
    tools::CardRoute cardRoute;
    std::unique_ptr<MapView> view;
    std::vector<MapPoint> route;

    bool open(benchmark::State& state) {
        if (!map.open(kCard + "/maps/LIE_OSM.map")) {
            state.SkipWithError("demo card map missing");
            return false;
        }
        const MapPoint from{degreesToUnitsD(9.5215), degreesToUnitsD(47.1410)};
        const MapPoint to{degreesToUnitsD(9.6090), degreesToUnitsD(47.1020)};
        const std::string reason = cardRoute.compute(kCard, from, to);
        route = cardRoute.line();
        if (!reason.empty() || route.empty()) {
            state.SkipWithError(reason.c_str());
            return false;
        }
        view = std::make_unique<MapView>(painter, host, nullptr);
        view->setMaps({&map});
        view->collectPoiCategories();
        view->loadTemplate(kCard + "/data/day.xml");
        view->setScreenAnchor(kWidth / 2, kHeight * 3 / 4);
        view->setView(route[0].x, route[0].y, 4.0f, 0, false);
        view->setRouteSource(cardRoute.finder());
        view->resize(kWidth, kHeight);
        view->setSuspended(false);
        return true;
    }
    // Asks for a frame and waits until it is the front frame.
    void frameAt(MapPoint p, uint16_t heading) {
        host.placed.state = MatchRecord::kOnRoad;
        host.placed.position = p;
        const uint64_t before = view->framesDrawn();
        view->setView(p.x, p.y, 4.0f, heading, false);
        while (view->framesDrawn() == before || view->state() != MapView::Idle) std::this_thread::yield();
    }
};

uint16_t headingOf(MapPoint a, MapPoint b) {
    const double degrees = std::atan2(double(b.x - a.x), double(b.y - a.y)) * 180.0 / 3.14159265358979;
    return static_cast<uint16_t>((static_cast<int>(degrees) + 360) % 360);
}

void BM_FollowDrive(benchmark::State& state) {
    Drive drive;
    if (!drive.open(state)) return;
    size_t i = 1;
    for (auto _ : state) {
        const MapPoint p = drive.route[i];
        drive.frameAt(p, headingOf(drive.route[i - 1], p));
        i = i + 1 < drive.route.size() ? i + 1 : 1;
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FollowDrive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanToFrame(benchmark::State& state) {
    Drive drive;
    if (!drive.open(state)) return;
    const MapPoint start = drive.route[0];
    int step = 0;
    for (auto _ : state) {
        // A drag of 20 pixels.
        const int32_t dx = (step++ % 2 ? -20 : 20) * 4;
        drive.frameAt({start.x + dx, start.y}, 0);
    }
}
BENCHMARK(BM_PanToFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RouteFrameWithArrowsAndSymbols(benchmark::State& state) {
    ScopedPageCache pageCache;
    MapFile map;
    ZbiArchive archive;
    PoiIconTable icons;
    if (!map.open(kCard + "/maps/LIE_OSM.map") || !archive.open(kCard + "/images.zbi") || !icons.load(archive)) {
        state.SkipWithError("demo card missing");
        return;
    }
    ImageCache cache;
    cache.setImagesArchive(&archive);
    setGlobalImageCache(&cache);
    tools::CardRoute route;
    // From the middle of Vaduz: its first maneuver, the roundabout south of
    // the town, lies among the town's symbols.
    const MapPoint vaduz{degreesToUnitsD(9.5210), degreesToUnitsD(47.1405)};
    const MapPoint balzers{degreesToUnitsD(9.5006), degreesToUnitsD(47.0662)};
    if (const std::string reason = route.compute(kCard, vaduz, balzers); !reason.empty()) {
        state.SkipWithError(reason.c_str());
        setGlobalImageCache(nullptr);
        return;
    }
    {
        std::vector<uint16_t> pixels(kWidth * kHeight);
        OverlayPainter painter("");
        painter.setPixels(pixels.data());
        painter.resize(kWidth, kHeight);
        painter.setPoiIcons(&icons);
        MapRenderer renderer(&painter);
        painter.setRenderer(&renderer);
        renderer.setMaps({&map});
        renderer.collectPoiCategories();
        for (int g = 0; g < PoiVisibility::kGroups; ++g) renderer.pois().setPoiGroupVisible(g, true);
        for (int c = 0; c < PoiVisibility::kCategories; ++c) renderer.pois().setPoiCategoryVisible(c, true);
        renderer.loadTemplate(kCard + "/data/day.xml");
        renderer.setFrameSize(kWidth, kHeight);
        renderer.setScreenAnchor(kWidth / 2, kHeight / 2);
        renderer.setScale(5.0f);
        renderer.setRouteSource(route.finder());
        // Centred on the first maneuver: its arrow, the route and the
        // symbols in the frame.
        const RouteSegment* maneuver = route.finder()->currentRoute()->head();
        while (maneuver && !maneuver->maneuverGeometry) maneuver = maneuver->next;
        const MapPoint centre = maneuver ? maneuver->maneuverGeometry->points().back() : vaduz;
        int step = 0;
        for (auto _ : state) {
            renderer.setCenter(centre.x + (step++ % 16) * 5, centre.y);
            renderer.drawElements();
            benchmark::DoNotOptimize(pixels.data());
        }
        state.counters["route lines"] = renderer.lines.count();
        state.counters["arrow lines"] = renderer.lines.topCount();
        state.counters["symbols"] = renderer.markers.count();
        painter.setPoiIcons(nullptr);
    }
    setGlobalImageCache(nullptr);
}
BENCHMARK(BM_RouteFrameWithArrowsAndSymbols)->Unit(benchmark::kMillisecond);

// Ruggell to Balzers across the country; arg 1 copies the segments as a
// frame would without a published route.
void BM_RouteHandOver(benchmark::State& state) {
    ScopedPageCache pageCache;
    tools::CardRoute route;
    const MapPoint ruggell{degreesToUnitsD(9.5276), degreesToUnitsD(47.2406)};
    const MapPoint balzers{degreesToUnitsD(9.5006), degreesToUnitsD(47.0662)};
    if (const std::string reason = route.compute(kCard, ruggell, balzers); !reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const RouteSource& source = *route.finder();
    const bool copySegments = state.range(0) != 0;
    for (auto _ : state) {
        const std::shared_ptr<const Route> published = source.currentRoute();
        if (copySegments) {
            std::unique_ptr<Route> copy = published->copy();
            benchmark::DoNotOptimize(copy.get());
        }
        benchmark::DoNotOptimize(published.get());
    }
    state.counters["segments"] = source.currentRoute()->count();
}
BENCHMARK(BM_RouteHandOver)->ArgName("copy")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
