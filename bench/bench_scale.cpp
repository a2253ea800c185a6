// The demo extract repeated G x G times by osmtile (copies joined by primary
// roads) for G = 1, 2, 4, 8 and 16, so maps of 1 to 256 times its size:
// the whole osm2map process's time and peak memory, then route searches on
// the map it wrote, a short one inside the first copy and one from the first
// copy's Ruggell to the last copy's Balzers. Each size also reports its
// growth exponent against the size a quarter as large (1 reads as linear).
// On the maps of 1 and 4 x 4 copies a street's name is typed letter by
// letter into the street search of a town, each keystroke a search.
// The tiled extracts and maps stay in the temporary folder between runs;
// pick sizes with --benchmark_filter (the largest takes minutes).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapRegistry.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingMaps.h"
#include "search/MapSearchEngine.h"

namespace {

using namespace korvel;

const std::string kExtract = KORVEL_SOURCE_DIR "/data/osm/liechtenstein-2013-08-03.osm.pbf";
constexpr double kRuggellLat = 47.2406, kRuggellLon = 9.5276;
constexpr double kBalzersLat = 47.0662, kBalzersLon = 9.5006;
// Trips at least this long take the route finder's long-distance mode.
constexpr uint32_t kLongDistanceMetres = 100000;

std::string scalePath(int grid, const char* suffix) {
    return (std::filesystem::temp_directory_path() / ("korvel_scale_" + std::to_string(grid) + suffix)).string();
}

// What a child process took: its wall time and its peak resident memory.
struct ProcessCost {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
    std::string output;
};

ProcessCost runProcess(const std::vector<std::string>& args) {
    ProcessCost cost;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return cost;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) cost.output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// The tiled extract of a size, made once; the shift between copies in
// degrees (east, north) as osmtile printed it.
struct Tiles {
    bool ok = false;
    double shiftEast = 0, shiftNorth = 0;
};

Tiles tileExtract(int grid) {
    static std::map<int, Tiles> made;
    if (auto found = made.find(grid); found != made.end()) return found->second;
    const ProcessCost run = runProcess({KORVEL_OSMTILE, kExtract, scalePath(grid, ".osm.pbf"), std::to_string(grid)});
    Tiles tiles;
    int g = 0;
    tiles.ok = run.ok && (grid == 1 || std::sscanf(run.output.c_str(),
                                                   "osmtile: %d x %*d copies, each %lf degrees east and %lf north", &g,
                                                   &tiles.shiftEast, &tiles.shiftNorth) == 3);
    return made[grid] = tiles;
}

// Figures of the size a quarter as large, for the growth exponents.
struct Figures {
    double seconds = 0, megabytes = 0;
};
std::map<int, Figures>& convertedFigures() {
    static std::map<int, Figures> figures;
    return figures;
}

double growthExponent(double smaller, double larger) {
    return smaller > 0 && larger > 0 ? std::log(larger / smaller) / std::log(4.0) : 0;
}

void BM_ScaleConvert(benchmark::State& state) {
    const int grid = static_cast<int>(state.range(0));
    if (!tileExtract(grid).ok) return state.SkipWithError("osmtile failed");
    ProcessCost cost;
    for (auto _ : state) {
        cost = runProcess({KORVEL_OSM2MAP, scalePath(grid, ".osm.pbf"), scalePath(grid, ".map")});
        if (!cost.ok) return state.SkipWithError("osm2map failed");
        state.SetIterationTime(cost.seconds);
    }
    state.counters["copies"] = grid * grid;
    state.counters["peak_MB"] = cost.peakMegabytes;
    state.counters["map_MB"] = static_cast<double>(std::filesystem::file_size(scalePath(grid, ".map"))) / 1048576.0;
    convertedFigures()[grid] = {cost.seconds, cost.peakMegabytes};
    if (auto smaller = convertedFigures().find(grid / 2); grid > 1 && smaller != convertedFigures().end()) {
        state.counters["time_exponent"] = growthExponent(smaller->second.seconds, cost.seconds);
        state.counters["memory_exponent"] = growthExponent(smaller->second.megabytes, cost.peakMegabytes);
    }
}
BENCHMARK(BM_ScaleConvert)
    ->ArgName("grid")
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

SearchEndpoint endpointAt(const MapRegistry& registry, double lat, double lon) {
    const RoadPick pick = findNearestRoad(registry, {degreesToUnitsD(lon), degreesToUnitsD(lat)}, 2000);
    SearchEndpoint e;
    e.position = pick.hit.nearest;
    e.nodeId = pick.hit.firstNode;
    e.linkId = pick.hit.offset;
    e.mapEntry = pick.entry;
    return e;
}

// Routes on the converted map of a size: range(1) 0 is Ruggell to Balzers in
// the first copy, 1 is from there to the last copy's Balzers; range(2) is
// the page cache's budget in MB (32 is the default).
void BM_ScaleRoute(benchmark::State& state) {
    const int grid = static_cast<int>(state.range(0));
    const bool acrossCopies = state.range(1) != 0;
    const Tiles tiles = tileExtract(grid);
    if (!tiles.ok) return state.SkipWithError("osmtile failed");
    if (!std::filesystem::exists(scalePath(grid, ".map")) &&
        !runProcess({KORVEL_OSM2MAP, scalePath(grid, ".osm.pbf"), scalePath(grid, ".map")}).ok)
        return state.SkipWithError("osm2map failed");
    ScopedPageCache pageCache(static_cast<int>(state.range(2)) * 256);
    AppEnvironment environment;
    MapRegistry registry(environment);
    registry.openMapFile(scalePath(grid, ".map"));
    if (registry.count() != 1) return state.SkipWithError("the map does not open");
    RoutingMaps maps;
    maps.build(registry);
    const double corner = acrossCopies ? grid - 1 : 0;
    RouteRequest request;
    request.origin = endpointAt(registry, kRuggellLat, kRuggellLon);
    request.destination =
        endpointAt(registry, kBalzersLat + corner * tiles.shiftNorth, kBalzersLon + corner * tiles.shiftEast);
    request.fastest = true;
    request.straightDistance = static_cast<int32_t>(
        RouteSearch::estimateDistance(request.origin.position.x, request.origin.position.y,
                                      request.destination.position.x, request.destination.position.y));
    request.mode = static_cast<uint32_t>(request.straightDistance) >= kLongDistanceMetres ? SearchMode::LongDistance
                                                                                          : SearchMode::Bidirectional;
    RouteSearch search(maps);
    // The first route reads and inflates the pages it needs; the timed ones
    // after it find them in the cache, as a navigator's later routes do.
    const auto coldStart = std::chrono::steady_clock::now();
    RouteRequest first = request;
    if (search.compute(first, nullptr) != SearchState::Done) return state.SkipWithError("no route");
    search.takeResult();
    state.counters["cold_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - coldStart).count();
    double settled = 0, metres = 0, routes = 0;
    for (auto _ : state) {
        RouteRequest r = request;
        if (search.compute(r, nullptr) != SearchState::Done) return state.SkipWithError("no route");
        const auto result = search.takeResult();
        settled += search.stats().settledNodes;
        metres += result ? result->totalDistance : 0;
        ++routes;
    }
    state.counters["copies"] = grid * grid;
    state.counters["settled/route"] = settled / routes;
    state.counters["km/route"] = metres / routes / 1000;
}
BENCHMARK(BM_ScaleRoute)
    ->ArgNames({"grid", "across", "cacheMB"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Args({1, 0, 32});
        for (int grid = 2; grid <= 16; grid *= 2) b->Args({grid, 0, 32})->Args({grid, 1, 32});
        for (int mb : {64, 128, 256}) b->Args({16, 1, mb});
    })
    ->Unit(benchmark::kMillisecond);

// The converted map of a size, made when missing.
bool scaleMap(int grid) {
    return tileExtract(grid).ok &&
           (std::filesystem::exists(scalePath(grid, ".map")) ||
            runProcess({KORVEL_OSM2MAP, scalePath(grid, ".osm.pbf"), scalePath(grid, ".map")}).ok);
}

class CountingSink : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override {}
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        ++count;
        if (record->type == kResultPlace && area == 0) area = static_cast<SearchResultRecord&>(*record).areaIndex;
        return true;
    }
    size_t count = 0;
    uint32_t area = 0;
};

// A keystroke of the street search in Vaduz: "Aeulestrasse" typed letter by
// letter, then as two words ("Aeule Str"), each text one search.
void BM_ScaleStreetKeystroke(benchmark::State& state) {
    const int grid = static_cast<int>(state.range(0));
    if (!scaleMap(grid)) return state.SkipWithError("the tiled map cannot be made");
    ScopedPageCache pageCache;
    auto file = std::make_unique<MapFile>();
    if (!file->open(scalePath(grid, ".map"))) return state.SkipWithError("the map does not open");
    MapEntry entry(std::move(file));
    MapSearchEngine engine(nullptr, nullptr);
    if (!engine.attach(entry)) return state.SkipWithError("the map has no search data");
    CountingSink town;
    engine.setKind(kSearchTowns);
    engine.setSink(&town);
    engine.setQueryText("Vaduz");
    engine.runQuery();
    std::vector<std::string> typing;
    for (const std::string word : {"Aeulestrasse", "Aeule Str"})
        for (size_t n = 1; n <= word.size(); ++n) typing.push_back(word.substr(0, n));
    CountingSink streets;
    if (town.area == 0 || !engine.requestTownStreets(&streets, town.area)) return state.SkipWithError("no Vaduz");
    for (auto _ : state) {
        for (const std::string& text : typing) {
            engine.setQueryText(text);
            engine.runQuery();
        }
    }
    state.counters["copies"] = grid * grid;
    state.counters["per_keystroke"] = benchmark::Counter(static_cast<double>(state.iterations() * typing.size()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rows"] = static_cast<double>(streets.count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScaleStreetKeystroke)->ArgName("grid")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
