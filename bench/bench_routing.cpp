// Route searches on the demo card's real map (Liechtenstein): Ruggell to
// Balzers across the country, and 20 random pairs of real street addresses
// (midpoints of named road elements), quickest and shortest; the same trip
// over the extract cut into two and three maps. Counters give the nodes
// settled and the memory of heaps and label tables per search.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/NodeMatrixSection.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingMaps.h"

namespace {

using namespace korvel;

constexpr int kRandomPairs = 20;

struct Ends {
    SearchEndpoint from;
    SearchEndpoint to;
};

SearchEndpoint endpointAt(const MapRegistry& registry, MapPoint position) {
    const RoadPick pick = findNearestRoad(registry, position, 2000);
    SearchEndpoint e;
    e.position = pick.hit.nearest;
    e.nodeId = pick.hit.firstNode;
    e.linkId = pick.hit.offset;
    e.mapEntry = pick.entry;
    return e;
}

struct RealMap {
    RealMap() {
        registry.openMapFile(KORVEL_DEMO_MAP);
        if (registry.count() != 1) return;
        maps.build(registry);
        const MapEntry& entry = *registry.entry(0);
        across.from = endpointAt(registry, {degreesToUnitsD(9.5276), degreesToUnitsD(47.2406)});
        across.to = endpointAt(registry, {degreesToUnitsD(9.5006), degreesToUnitsD(47.0662)});
        // Named road elements, each once, in node order.
        std::vector<uint32_t> named;
        for (uint32_t n = 0; n < entry.routeGraph->nodeCount(); ++n) {
            LinkList links;
            if (!entry.routeGraph->readNode(n, links)) continue;
            for (int i = 0; i < links.count; ++i) {
                const uint32_t id = links.links[static_cast<size_t>(i)].link.linkId;
                std::string name;
                if ((id & 0x80000000u) == 0 &&
                    entry.mapFile->decodeName(id, name, MapFile::NameMode::FirstPart, nullptr, nullptr, true) >= 0 &&
                    !name.empty())
                    named.push_back(id);
            }
        }
        std::mt19937 random(2013);
        std::uniform_int_distribution<size_t> pick(0, named.size() - 1);
        for (int i = 0; i < kRandomPairs; ++i) {
            Ends ends;
            ends.from = endpointAt(registry, entry.mapFile->elementPointAtPercent(named[pick(random)], 50));
            ends.to = endpointAt(registry, entry.mapFile->elementPointAtPercent(named[pick(random)], 50));
            pairs.push_back(ends);
        }
        ready = true;
    }

    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry{environment};
    RoutingMaps maps;
    Ends across;
    std::vector<Ends> pairs;
    bool ready = false;
};

RealMap& realMap() {
    static RealMap map;
    return map;
}

// A quickest or shortest request between two ends.
RouteRequest requestBetween(const SearchEndpoint& from, const SearchEndpoint& to, bool fastest) {
    RouteRequest request;
    request.origin = from;
    request.destination = to;
    request.fastest = fastest;
    request.straightDistance = static_cast<int32_t>(
        RouteSearch::estimateDistance(from.position.x, from.position.y, to.position.x, to.position.y));
    return request;
}

// One search; adds its settled nodes and peak bytes to the totals.
bool route(const Ends& ends, bool fastest, double& settled, double& bytes, double& metres) {
    RouteRequest request = requestBetween(ends.from, ends.to, fastest);
    // The worker keeps one search object from route to route.
    static RouteSearch search(realMap().maps);
    const bool found = search.compute(request, nullptr) == SearchState::Done;
    const auto result = search.takeResult();
    settled += search.stats().settledNodes;
    bytes += static_cast<double>(search.stats().peakBytes);
    metres += result ? result->totalDistance : 0;
    return found;
}

void setCounters(benchmark::State& state, double routes, double settled, double bytes, double metres) {
    state.counters["settled/route"] = settled / routes;
    state.counters["kB/search"] = bytes / routes / 1024;
    state.counters["km/route"] = metres / routes / 1000;
    state.counters["routes"] = benchmark::Counter(routes, benchmark::Counter::kIsRate);
}

void BM_RuggellToBalzers(benchmark::State& state) {
    if (!realMap().ready) return state.SkipWithError("the demo card's map is missing");
    const bool fastest = state.range(0) != 0;
    double settled = 0, bytes = 0, metres = 0, routes = 0;
    for (auto _ : state) {
        if (!route(realMap().across, fastest, settled, bytes, metres)) return state.SkipWithError("no route");
        ++routes;
    }
    setCounters(state, routes, settled, bytes, metres);
}
BENCHMARK(BM_RuggellToBalzers)->ArgName("quickest")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Ruggell to Balzers, quickest, on a split card: over two maps crossing at
// their twin nodes, or over three, hopping across the middle map's transit
// table and refining the hop; in the plain or the long-distance mode; with
// the transit tables' node cache or reading every row's nodes from the road
// graph.
void BM_RuggellToBalzersOverMaps(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The demo map's set-up holds the page cache.
    if (!realMap().ready) return state.SkipWithError("the demo card's map is missing");
    AppEnvironment environment;
    environment.setRootFolder(std::string(KORVEL_BUILD_DIR) +
                              (count == 2 ? "/split-card/Korvel" : "/split3-card/Korvel"));
    MapRegistry registry(environment);
    if (registry.scanMaps() != count) return state.SkipWithError("the split card is missing");
    RoutingMaps maps;
    maps.build(registry);
    if (state.range(2) == 0) {
        for (int id = 0; id < 256; ++id) {
            const TransitReader* reader = maps.readerForId(static_cast<uint8_t>(id));
            if (reader && reader->transitGraph()) reader->transitGraph()->setNodeCache(nullptr);
        }
    }
    RouteRequest request =
        requestBetween(endpointAt(registry, {degreesToUnitsD(9.5276), degreesToUnitsD(47.2406)}),
                       endpointAt(registry, {degreesToUnitsD(9.5006), degreesToUnitsD(47.0662)}), true);
    request.mode = state.range(1) != 0 ? SearchMode::LongDistance : SearchMode::Bidirectional;
    request.mapsDiffer = true;
    RouteSearch search(maps);
    double settled = 0, bytes = 0, metres = 0, routes = 0;
    for (auto _ : state) {
        RouteRequest r = request;
        if (search.compute(r, nullptr) != SearchState::Done) return state.SkipWithError("no route");
        const auto result = search.takeResult();
        settled += search.stats().settledNodes;
        bytes += static_cast<double>(search.stats().peakBytes);
        metres += result->totalDistance;
        ++routes;
    }
    setCounters(state, routes, settled, bytes, metres);
}
BENCHMARK(BM_RuggellToBalzersOverMaps)
    ->ArgNames({"maps", "long", "cache"})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Args({3, 0, 1})
    ->Args({3, 1, 1})
    ->Args({3, 0, 0})
    ->Args({3, 1, 0})
    ->Unit(benchmark::kMillisecond);

// Every row of the middle map's transit table of the three-map card, as a
// search reads them, with the node cache or reading each row's nodes from
// the road graph.
void BM_TransitRows(benchmark::State& state) {
    if (!realMap().ready) return state.SkipWithError("the demo card's map is missing");
    AppEnvironment environment;
    environment.setRootFolder(std::string(KORVEL_BUILD_DIR) + "/split3-card/Korvel");
    MapRegistry registry(environment);
    if (registry.scanMaps() != 3) return state.SkipWithError("the split card is missing");
    const MapEntry& middle = *registry.entry(1);
    NodeMatrixSection matrix(*middle.mapFile, middle.routeGraph.get());
    if (!matrix.load()) return state.SkipWithError("the middle map has no transit table");
    SlotTable<> cache(matrix.count());
    if (state.range(0) != 0) matrix.setNodeCache(&cache);
    double rows = 0;
    for (auto _ : state) {
        for (const uint32_t node : matrix.nodes()) {
            benchmark::DoNotOptimize(matrix.readRow(node));
            ++rows;
        }
    }
    state.counters["nodes"] = matrix.count();
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransitRows)->ArgName("cache")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RandomAddresses(benchmark::State& state) {
    if (!realMap().ready) return state.SkipWithError("the demo card's map is missing");
    const bool fastest = state.range(0) != 0;
    double settled = 0, bytes = 0, metres = 0, routes = 0;
    for (auto _ : state) {
        for (const Ends& ends : realMap().pairs) {
            route(ends, fastest, settled, bytes, metres);
            ++routes;
        }
    }
    setCounters(state, routes, settled, bytes, metres);
}
BENCHMARK(BM_RandomAddresses)->ArgName("quickest")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A re-route in the near rejoin mode from a road about 200 m beside the
// route from Schaan to Vaduz; the old route is computed afresh (untimed)
// before each, since the rejoin takes over its segments.
void BM_RerouteRejoinNear(benchmark::State& state) {
    if (!realMap().ready) return state.SkipWithError("the demo card's map is missing");
    const MapRegistry& registry = realMap().registry;
    Ends old;
    old.from = endpointAt(registry, {degreesToUnitsD(9.5088), degreesToUnitsD(47.1650)});
    old.to = endpointAt(registry, {degreesToUnitsD(9.5215), degreesToUnitsD(47.1410)});
    const RouteRequest first = requestBetween(old.from, old.to, true);
    RouteSearch search(realMap().maps);
    double settled = 0, routes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RouteRequest fresh = first;
        search.compute(fresh, nullptr);
        std::unique_ptr<Route> oldRoute = search.takeResult();
        if (!oldRoute) return state.SkipWithError("no route to leave");
        const RouteSegment* middle = oldRoute->head();
        for (int i = 0; i < oldRoute->count() / 3 && middle->next; ++i) middle = middle->next;
        RouteRequest rejoin = first;
        rejoin.mode = SearchMode::RejoinNear;
        rejoin.origin = endpointAt(registry, {middle->bounds.minX + degreesToUnitsD(0.0027), middle->bounds.minY});
        rejoin.oldRoute = oldRoute.get();
        rejoin.oldHead = oldRoute->head();
        rejoin.hasOldRoute = true;
        state.ResumeTiming();
        if (search.compute(rejoin, nullptr) != SearchState::Done) return state.SkipWithError("no way back");
        benchmark::DoNotOptimize(search.takeResult());
        settled += search.stats().settledNodes;
        ++routes;
    }
    state.counters["settled/route"] = settled / routes;
}
BENCHMARK(BM_RerouteRejoinNear)->Unit(benchmark::kMillisecond);

}  // namespace
