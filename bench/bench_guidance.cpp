// The route guidance listener's work for one guidance instruction: the lane
// sets of a maneuver found along the route and composed with the lanes of
// the four roads up to the following maneuver, then pruned.
#include <benchmark/benchmark.h>

#include "RoutingFixture.h"
#include "map/SectionWriters.h"
#include "mapdata/MapEntry.h"
#include "navigation/guidance/GuidanceDisplay.h"
#include "navigation/guidance/ManeuverEvent.h"
#include "navigation/guidance/RouteGuidanceListener.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/TurnCode.h"

namespace korvel::test {
namespace {

constexpr int kJunctions = 8;

// A main road through kJunctions junctions, a side road leaving at each.
// Every stretch of the main road has three lanes: all go on, and the right
// one may also take the side road at the next junction.
struct LaneRoad {
    LaneRoad() {
        for (int i = 0; i <= kJunctions; ++i) {
            main.push_back(layout.addNode(4 * i, 0));
            side.push_back(layout.addNode(4 * i, 2));
        }
        for (int i = 0; i < kJunctions; ++i) roads.push_back(road(main[i], main[i + 1]));
        for (int i = 0; i <= kJunctions; ++i) roads.push_back(road(main[i], side[i]));
        for (const TestRoad& r : roads) layout.addRoad(r);
        mapwriter::LaneSectionWriter section;
        const std::vector<LaneRecord> lanes(3, LaneRecord{1, 0, 0, 0, 0});
        for (int i = 0; i + 1 < kJunctions; ++i) {
            const uint32_t at = main[i + 1];
            const uint8_t in = index(at, i), on = index(at, i + 1), off = index(at, kJunctions + i + 1);
            roads[i].lanesAtTo =
                section.addBlock({LaneSet{{in, on}, {{0, 0}, {1, 1}, {2, 2}}}, LaneSet{{in, off}, {{2, 0}}}}, lanes);
        }
        for (int i = 0; i <= kJunctions; ++i) {
            map.addNode(4 * i, 0);
            map.addNode(4 * i, 2);
        }
        for (const TestRoad& r : roads) map.addRoad(r);
        map.laneSection = section.build();
        map.write(maps.mapPath("lanes.map"));
        maps.scan();
    }

    static TestRoad road(uint32_t from, uint32_t to) {
        TestRoad r;
        r.from = from;
        r.to = to;
        return r;
    }
    uint8_t index(uint32_t node, int road) const {
        return static_cast<uint8_t>(layout.linkIndex(node, static_cast<uint32_t>(road)));
    }

    // The route along the main road.
    void buildRoute(Route& route) const {
        const MapEntry& entry = *maps.entry(0);
        for (int i = 0; i < kJunctions; ++i) {
            if (RouteSegment* s = appendRoadSegment(route, entry, map, main[i], main[i + 1], uint32_t(i))) {
                s->maneuver = TurnCode{ManeuverKind::Turn, ManeuverDirection::Straight, 0, 1}.pack();
            }
        }
    }

    TestMap layout, map;
    TestMaps maps;
    std::vector<uint32_t> main, side;
    std::vector<TestRoad> roads;
};

void BM_GuidanceListenerInstruction(benchmark::State& state) {
    LaneRoad road;
    Route route;
    road.buildRoute(route);
    const RouteSegment* maneuver = route.head()->next;
    const RouteSegment* end = maneuver->next->next->next->next;
    GuidanceDisplay display;
    RouteGuidanceListener listener(display);
    const ManeuverEvent instruction{maneuver, end, nullptr};
    for (auto _ : state) {
        listener.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
        benchmark::DoNotOptimize(display.laneGuidance.get());
    }
    if (!listener.walkComplete() || display.laneGuidance == nullptr) state.SkipWithError("the walk did not complete");
}
BENCHMARK(BM_GuidanceListenerInstruction)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvel::test
