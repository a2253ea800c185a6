// The real Liechtenstein map: conversion from the extract, opening, and the
// nearest-road and rectangle queries on it.
#include "MapBuilder.h"
#include "RoadNetwork.h"

#include "datafile/PageCache.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// Times both sides of a map file: writing it from the extract, with and without search data, and
// then opening and querying it. The reading benchmarks share one file in the temporary folder,
// which ensureMap() converts on first need and BM_Convert also writes. The two query benchmarks
// cycle through positions drawn by queryPositions() and report averages per query next to the
// time.
const std::string kExtract = KORVEL_SOURCE_DIR "/data/osm/liechtenstein-2013-08-03.osm.pbf";

std::string benchMapPath() {
    return (std::filesystem::temp_directory_path() / "korvel_bench_LIE_OSM.map").string();
}

// Converts once for the benchmarks that only read the map.
bool ensureMap() {
    // The static's initializer runs once per process, so a failed conversion is remembered too:
    // later calls return false without trying again.
    static const bool converted = [] {
        korvel::osm2map::RoadNetwork network;
        std::string error;
        return network.load(kExtract, error) && korvel::osm2map::MapBuilder().write(network, benchMapPath(), error);
    }();
    return converted;
}

void BM_Convert(benchmark::State& state) {
    for (auto _ : state) {
        korvel::osm2map::RoadNetwork network;
        std::string error;
        // The write runs only after a successful load, and either failure leaves the loop before
        // the file sizes are read.
        if (!network.load(kExtract, error) || !korvel::osm2map::MapBuilder().write(network, benchMapPath(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["pbf_bytes"] = static_cast<double>(std::filesystem::file_size(kExtract));
    state.counters["map_bytes"] = static_cast<double>(std::filesystem::file_size(benchMapPath()));
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);

// The same conversion without the search data: the difference to BM_Convert
// is what the search sections cost.
void BM_ConvertWithoutSearch(benchmark::State& state) {
    for (auto _ : state) {
        korvel::osm2map::RoadNetwork network;
        korvel::osm2map::MapBuilder builder;
        builder.setSearchData(false);
        std::string error;
        // The suffix keeps this map apart from the one at benchMapPath(), which the reading
        // benchmarks open and expect to be the full conversion.
        if (!network.load(kExtract, error) || !builder.write(network, benchMapPath() + ".plain", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_ConvertWithoutSearch)->Unit(benchmark::kMillisecond);

void BM_OpenMap(benchmark::State& state) {
    korvel::ScopedPageCache pageCache;
    // Converting before the loop keeps the conversion out of the measured time.
    if (!ensureMap()) {
        state.SkipWithError("cannot convert the extract");
        return;
    }
    for (auto _ : state) {
        // Constructed and destroyed in each iteration, so the time includes closing the map, while
        // the page cache outlives all iterations.
        korvel::MapFile map;
        if (!map.open(benchMapPath())) {
            state.SkipWithError("cannot open the map");
            return;
        }
        benchmark::DoNotOptimize(map.versionMinor());
    }
}
BENCHMARK(BM_OpenMap)->Unit(benchmark::kMicrosecond);

// Positions spread over the map's detail grid, the same on every run.
std::vector<korvel::MapPoint> queryPositions(const korvel::MapFile& map, size_t count) {
    const korvel::GridDescriptor& grid = map.detailGrid();
    // The fixed seed repeats the engine's numbers, but how a distribution maps them is left to the
    // standard library, so positions can differ between library implementations.
    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> x(grid.minX, grid.maxX);
    std::uniform_int_distribution<int32_t> y(grid.minY, grid.maxY);
    std::vector<korvel::MapPoint> positions;
    for (size_t i = 0; i < count; ++i) {
        // Braces evaluate left to right, so x is drawn before y; as function arguments the two
        // draws would have no fixed order.
        positions.push_back(korvel::MapPoint{x(random), y(random)});
    }
    return positions;
}

// Nearest roads within about 100 m of a position, as the map matching asks.
void BM_NearestRoad(benchmark::State& state) {
    korvel::ScopedPageCache pageCache;
    korvel::MapFile map;
    if (!ensureMap() || !map.open(benchMapPath())) {
        state.SkipWithError("cannot open the map");
        return;
    }
    const auto positions = queryPositions(map, 1024);
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        korvel::NearRoadHit results[4];
        // Wraps around after the last position: with 1024 of them, iteration 1024 takes index 0
        // again.
        const korvel::MapPoint p = positions[i++ % positions.size()];
        // The 4 is the capacity of results and must change together with the array.
        hits += map.queryElementsNear(p.x, p.y, 540, results, 4, 0);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NearestRoad);

// The cells of a 2 km square and every road element in them, as a screen of
// the map drawing reads them.
void BM_RectangleQuery(benchmark::State& state) {
    korvel::ScopedPageCache pageCache;
    korvel::MapFile map;
    if (!ensureMap() || !map.open(benchMapPath())) {
        state.SkipWithError("cannot open the map");
        return;
    }
    constexpr int32_t kHalf = 5400;  // about 1 km
    const korvel::MapPoint origin = map.elementOrigin();
    const auto positions = queryPositions(map, 1024);
    size_t i = 0;
    int64_t elements = 0;
    korvel::CellQuery query;
    for (auto _ : state) {
        const korvel::MapPoint p = positions[i++ % positions.size()];
        query.reset();
        // The rectangle reaches kHalf to each side of p, so it is 10800 units wide and high.
        const korvel::GridDescriptor* grid =
            map.queryRect(query, korvel::MapRect{p.x - kHalf, p.y - kHalf, p.x + kHalf, p.y + kHalf}, 0, 0, nullptr);
        // A position without a grid still counts as an iteration and adds no elements, which
        // lowers the average.
        if (grid == nullptr) {
            continue;
        }
        query.restart(true);
        uint32_t column = 0;
        uint32_t row = 0;
        while (query.next(column, row)) {
            // A fresh reader for each cell, so no read position carries over from the cell before.
            korvel::ElementReader reader(map, 0);
            if (!map.queryGridCell(*grid, reader, column, row)) {
                continue;
            }
            for (uint32_t roadClass = 0; roadClass < 10; ++roadClass) {
                if (!reader.findEntry(korvel::roadEntryKind(roadClass))) {
                    continue;
                }
                // The elements of an entry lie back to back up to entryEnd. Header and points must
                // both be read, in this order, for the reader to stand at the next header.
                while (reader.tell() < reader.entryEnd) {
                    korvel::ElementHeader header;
                    korvel::PointBuffer points;
                    if (!reader.readElementHeader(header) || !reader.readPoints(header.pointCount, origin, points)) {
                        // Leaves only this road class; the next one looks up its own entry in the
                        // same cell. The element that failed is not counted.
                        break;
                    }
                    ++elements;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Elements summed over all iterations, divided by their number: 5000 elements in 200 queries
    // give 25.
    state.counters["elements_per_query"] = static_cast<double>(elements) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RectangleQuery);

}  // namespace
