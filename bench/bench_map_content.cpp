// Speed of the map content queries on a generated map of 20,200 road
// elements (a lattice of 101 x 101 junctions about 185 m apart): the nearest
// road to a position, a rectangle query with a walk over its road elements,
// and decoding elements (points and name).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "datafile/PageCache.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapFile.h"

namespace {

using namespace korvel;

// Map units here run at 600,000 to the degree, so a kStep of 1,000 is 1/600 of a degree.
constexpr int32_t kX = 5700000;   // 9.5 degrees east
constexpr int32_t kY = 28300000;  // 47.17 degrees north
constexpr int32_t kStep = 1000;
constexpr int kSide = 101;

// Builds the lattice in memory and writes it to a temporary file that the destructor removes. An
// empty path marks a map that could not be written.
struct GeneratedMap {
    std::string path;
    std::vector<uint32_t> elements;

    GeneratedMap() {
        mapwriter::MapContentWriter content;
        // Nodes go in row by row because the roads below compute a node's number as row * kSide +
        // column: column 2 of row 1 is node 103.
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column) content.addNode({kX + column * kStep, kY + row * kStep});
        std::vector<uint32_t> roads;
        auto add = [&](int c1, int r1, int c2, int r2, const std::string& name) {
            mapwriter::Road road;
            road.from = static_cast<uint32_t>(r1 * kSide + c1);
            road.to = static_cast<uint32_t>(r2 * kSide + c2);
            const MapPoint a{kX + c1 * kStep, kY + r1 * kStep}, b{kX + c2 * kStep, kY + r2 * kStep};
            // The middle point is moved off the straight line by 30 units on both axes, so a road
            // from (0, 0) to (1000, 0) bends through (530, 30) and has three points to decode.
            road.points = {a, {(a.x + b.x) / 2 + 30, (a.y + b.y) / 2 + 30}, b};
            // Spreads the roads over classes 0 to 9, the same ten that the rectangle query looks
            // up in each cell.
            road.gridClass = static_cast<uint8_t>((c1 + r1) % 10);
            road.name = content.nameTokens(name);
            roads.push_back(content.addRoad(std::move(road)));
        };
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column + 1 < kSide; ++column) {
                add(column, row, column + 1, row, "Row Street " + std::to_string(row));
                // The swapped arguments turn the row loop into a column loop: this road runs
                // between rows column and column + 1 in lattice column row. Both calls together
                // give 2 * 101 * 100 = 20,200 roads.
                add(row, column, row, column + 1, "Column Road " + std::to_string(row));
            }
        mapwriter::MapWriter writer;
        writer.header().countries = {423};
        if (!content.writeTo(writer)) return;
        // A writable array, since mkstemp replaces the X characters in place.
        char pattern[] = "/tmp/korvel-bench-map-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) return;
        close(fd);
        path = pattern;
        if (!writer.finish(path)) path.clear();
        for (uint32_t r : roads) elements.push_back(content.elementOffset(r));
    }
    ~GeneratedMap() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// The map is generated on the first call and shared by all benchmarks here; that call comes from
// OpenMap, ahead of the timed loops.
const GeneratedMap& generated() {
    static GeneratedMap map;
    return map;
}

// Member order matters: the cache exists before the map opens and outlives it, and ok is
// initialised last because it uses map.
struct OpenMap {
    ScopedPageCache cache;
    MapFile map;
    bool ok = map.open(generated().path);
};

// Offsets run from 0 to 100,999 while the last junction lies at 100,000, so a position can fall
// just outside the lattice.
MapPoint randomPosition(std::mt19937& random) {
    return {kX + static_cast<int32_t>(random() % (kSide * kStep)),
            kY + static_cast<int32_t>(random() % (kSide * kStep))};
}

void BM_NearestRoad(benchmark::State& state) {
    OpenMap open;
    if (!open.ok) return state.SkipWithError("map not written");
    std::mt19937 random(3);
    NearRoadHit hits[4];
    int64_t found = 0;
    for (auto _ : state) {
        const MapPoint p = randomPosition(random);
        found += open.map.queryElementsNear(p.x, p.y, 540, hits, 4, 0);
    }
    state.counters["hits/query"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}
BENCHMARK(BM_NearestRoad);

void BM_RectangleQuery(benchmark::State& state) {
    OpenMap open;
    if (!open.ok) return state.SkipWithError("map not written");
    std::mt19937 random(5);
    // The argument is the full side of the square: 10,000 units reach 5,000 each way, or ten
    // lattice steps across.
    const int32_t half = static_cast<int32_t>(state.range(0)) / 2;
    ElementReader cell(open.map, MapReader::kNoBase);
    int64_t entries = 0;
    for (auto _ : state) {
        CellQuery query;
        const MapPoint p = randomPosition(random);
        // A rectangle whose query fails still counts as an iteration and adds no entries to the
        // mean.
        if (!open.map.queryRect(query, {p.x - half, p.y - half, p.x + half, p.y + half}, 0, 0, nullptr)) continue;
        uint32_t column = 0, row = 0;
        query.restart(true);
        while (query.next(column, row)) {
            if (!open.map.queryGridCell(open.map.detailGrid(), cell, column, row)) continue;
            for (uint32_t c = 0; c < 10; ++c) entries += cell.findEntry(korvel::roadEntryKind(c));
        }
    }
    state.counters["road entries/query"] = benchmark::Counter(static_cast<double>(entries) / state.iterations());
}
BENCHMARK(BM_RectangleQuery)->Arg(10000)->Arg(40000);

// Argument 0 decodes the points alone and 1 adds the name, so the difference between the two is
// the cost of the name.
void BM_ElementDecoding(benchmark::State& state) {
    OpenMap open;
    if (!open.ok) return state.SkipWithError("map not written");
    const std::vector<uint32_t>& elements = generated().elements;
    std::mt19937 random(7);
    PointBuffer points;
    std::string name;
    for (auto _ : state) {
        const uint32_t offset = elements[random() % elements.size()];
        points.clear();
        benchmark::DoNotOptimize(open.map.readElementPolyline(offset, points));
        if (state.range(0)) open.map.decodeName(offset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
    }
}
BENCHMARK(BM_ElementDecoding)->ArgName("withName")->Arg(0)->Arg(1);

}  // namespace
