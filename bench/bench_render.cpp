// Full 800x480 map frames of the demo card's map of Liechtenstein at street,
// town and country scale, flat and in perspective, by day and by night, on
// one core. Goal: under 8 ms per frame at every scale.
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "render/MapPainter.h"
#include "render/MapRenderer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace korvel;

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

void frame(benchmark::State& state, float scale, bool perspective, bool night) {
    ScopedPageCache pageCache;
    MapFile map;
    if (!map.open(kCard + "/maps/LIE_OSM.map")) {
        state.SkipWithError("demo card map missing");
        return;
    }
    MapPainter painter("");
    std::vector<uint16_t> pixels(800 * 480);
    painter.setPixels(pixels.data());
    painter.resize(800, 480);
    MapRenderer renderer(&painter);
    painter.setRenderer(&renderer);
    renderer.setMaps({&map});
    renderer.collectPoiCategories();
    for (int g = 0; g < PoiVisibility::kGroups; ++g) renderer.pois().setPoiGroupVisible(g, true);
    for (int c = 0; c < PoiVisibility::kCategories; ++c) renderer.pois().setPoiCategoryVisible(c, true);
    renderer.loadTemplate(kCard + (night ? "/data/night.xml" : "/data/day.xml"));
    renderer.setFrameSize(800, 480);
    renderer.setScreenAnchor(400, perspective ? 360 : 240);
    renderer.setScale(scale);
    if (perspective) renderer.setTilt(40);
    const MapPoint vaduz{degreesToUnitsD(9.5215), degreesToUnitsD(47.1410)};
    int step = 0;
    for (auto _ : state) {
        // A pan by a few pixels each frame, as while the user drags the map.
        renderer.setCenter(vaduz.x + (step % 16) * static_cast<int32_t>(scale), vaduz.y);
        ++step;
        renderer.drawElements();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["segments"] = renderer.segments.count();
}

void registerFrames() {
    struct Scale {
        const char* name;
        float value;
    };
    for (Scale s : {Scale{"street", 4}, Scale{"town", 30}, Scale{"country", 150}})
        for (bool perspective : {false, true})
            for (bool night : {false, true}) {
                const std::string name = std::string("Frame/") + s.name + (perspective ? "/perspective" : "/flat") +
                                         (night ? "/night" : "/day");
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
                    frame(st, s.value, perspective, night);
                })->Unit(benchmark::kMillisecond);
            }
}

const int registered = (registerFrames(), 0);

}  // namespace
