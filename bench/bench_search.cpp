// The map search: one keystroke of the town search (query text to finish)
// and one word lookup on the demo card's map, and the keystroke on maps
// holding 1, 4 and 16 shifted copies of the extract's towns.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafile/PageCache.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "search/MapSearchEngine.h"

namespace {

using namespace korvel;

// Measures how long the town search takes for each typed text and for single word lookups. OpenMap
// ties a map, an engine and a counting sink together, and typeAll drives the engine through the
// typed texts while the sink counts what comes back. The scaling benchmark first reads town names
// from the demo map through that same search, writes them several times over into a new map, and
// then types on that one. Each benchmark creates its page cache before it opens a map, so the
// cache outlives the map.
const std::string kDemoMap = KORVEL_BINARY_DIR "/demo-card/Korvel/maps/LIE_OSM.map";
// What a user types, letter by letter, for three towns.
const std::vector<std::string> kTyping = {"s",   "sc",   "sch",   "scha", "schaa", "schaan", "v",    "va",
                                          "vad", "vadu", "vaduz", "g",    "ga",    "ga ",    "ga b", "ga be"};

// Each record is destroyed when add returns and just the number stays. begin does not reset it, so
// the count runs on over all queries of a run, and typeAll relies on that when it divides by the
// iterations.
class Counter : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override {}
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord>) override {
        ++count;
        return true;
    }
    size_t count = 0;
};

struct OpenMap {
    // Members are destroyed last to first, so the engine goes before the entry it is attached to.
    std::unique_ptr<MapEntry> entry;
    std::unique_ptr<MapSearchEngine> engine;
    Counter sink;

    bool open(const std::string& path) {
        auto file = std::make_unique<MapFile>();
        if (!file->open(path)) return false;
        entry = std::make_unique<MapEntry>(std::move(file));
        engine = std::make_unique<MapSearchEngine>(nullptr, nullptr);
        engine->setKind(kSearchTowns);
        // The engine gets the address of a member, so an OpenMap must not be moved once it is
        // open.
        engine->setSink(&sink);
        return engine->attach(*entry);
    }
};

// Every keystroke of kTyping: the search job of one keystroke each.
void typeAll(benchmark::State& state, OpenMap& map) {
    for (auto _ : state) {
        for (const std::string& text : kTyping) {
            map.engine->setQueryText(text);
            map.engine->runQuery();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTyping.size()));
    // This is the average for a whole pass over the 16 texts, not for one keystroke: 320 results
    // in 10 iterations give 32.
    state.counters["results"] = static_cast<double>(map.sink.count) / static_cast<double>(state.iterations());
}

void BM_Keystroke(benchmark::State& state) {
    ScopedPageCache pageCache;
    OpenMap map;
    if (!map.open(kDemoMap)) {
        state.SkipWithError("cannot open the demo card's map");
        return;
    }
    typeAll(state, map);
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

void BM_LookupWord(benchmark::State& state) {
    ScopedPageCache pageCache;
    OpenMap map;
    if (!map.open(kDemoMap)) {
        state.SkipWithError("cannot open the demo card's map");
        return;
    }
    std::vector<SearchWords::Slot> slots;
    for (const char* word : {"s", "schaan", "landstr", "vaduz", "zzz", "ü"}) slots.emplace_back().text = word;
    for (auto _ : state)
        for (SearchWords::Slot& slot : slots) benchmark::DoNotOptimize(map.engine->lookupWord(slot));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(slots.size()));
}
BENCHMARK(BM_LookupWord);

// The demo map's place names, read back through the search (every place
// has a word index posting).
std::vector<std::string> townNames() {
    OpenMap map;
    std::vector<std::string> names;
    if (!map.open(kDemoMap)) return names;
    class Names : public Counter {
    public:
        bool add(std::unique_ptr<SearchRecord> record) override {
            // The cast is unchecked and holds because open() has set the engine to the town
            // search, whose records are of this type.
            names.push_back(static_cast<SearchResultRecord&>(*record).name);
            return true;
        }
        std::vector<std::string> names;
    } sink;
    map.engine->setSink(&sink);
    for (char c = 'a'; c <= 'z'; ++c) {
        map.engine->setQueryText(std::string(1, c));
        map.engine->runQuery();
    }
    return sink.names;
}

// A map with `copies` copies of the towns, each copy shifted east and in an
// area of its own.
std::string copiesMap(int copies) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("korvel_bench_towns" + std::to_string(copies) + ".map")).string();
    // Being static, the names are read from the demo map on the first call and reused for the
    // other copy counts.
    static const std::vector<std::string> towns = townNames();
    mapwriter::MapContentWriter content;
    constexpr int32_t kStep = 300000;
    const uint32_t a = content.addNode({0, 0}), b = content.addNode({1000, 0});
    mapwriter::Road road;
    road.from = a;
    road.to = b;
    road.points = {{0, 0}, {1000, 0}};
    content.addRoad(std::move(road));
    std::vector<uint32_t> places;
    // Places are added copy by copy, and the index callback below depends on that order. Town 5 of
    // copy 2 lies at x = 2 * 300000 + 5 * 100 = 600500.
    for (int k = 0; k < copies; ++k)
        for (size_t i = 0; i < towns.size(); ++i)
            places.push_back(
                content.addPlace(2, {k * kStep + static_cast<int32_t>(i) * 100, 2000}, content.nameTokens(towns[i])));
    content.setSearchIndex([&](const mapwriter::MapContentWriter& laidOut) {
        mapwriter::SearchIndexSpec spec;
        for (int k = 0; k < copies; ++k) {
            // The first place of copy k sits at k times the number of towns, and the areas are
            // pushed in the order of k, so copy k becomes area k.
            const uint32_t first = laidOut.placeOffset(places[static_cast<size_t>(k) * towns.size()]);
            spec.areas.push_back({first, -1, 1, true, {}});
        }
        // The remainder gives the town and the quotient the copy: with 11 towns, place 25 is town
        // 3 in area 2.
        for (size_t p = 0; p < places.size(); ++p)
            spec.places.push_back(
                {towns[p % towns.size()], laidOut.placeOffset(places[p]), static_cast<int>(p / towns.size())});
        return spec;
    });
    mapwriter::MapWriter writer;
    writer.header().versionMajor = 2;
    writer.header().versionMinor = 18;
    writer.header().countries = {1};
    std::string error;
    if (!content.writeTo(writer) || !writer.finish(path, &error)) return {};
    return path;
}

void BM_KeystrokeOnCopies(benchmark::State& state) {
    ScopedPageCache pageCache;
    OpenMap map;
    const std::string path = copiesMap(static_cast<int>(state.range(0)));
    if (path.empty() || !map.open(path)) {
        state.SkipWithError("cannot write the map of copies");
        return;
    }
    typeAll(state, map);
}
BENCHMARK(BM_KeystrokeOnCopies)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
