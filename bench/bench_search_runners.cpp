// The search runners on the demo card's map: one keystroke of the street
// search in Schaan, the POIs around central Vaduz up to 40, the crossings
// of a street, and the favourites near a point among 10,000 in a user
// database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datafile/PageCache.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"
#include "search/MapSearchEngine.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace {

using namespace korvel;

// Times the engine's other searches: streets of a town, places near a point, crossings of a street
// and favourites from a database. The map benchmarks share DemoMap, which opens the map, adds the
// road graph to its entry and attaches the engine. A query is prepared by setting a kind or a
// town, then the text, and runQuery then delivers its records to the Rows sink. Some benchmarks
// chain queries, taking an area or a street from one result to set up the next, so that value must
// be copied out before the rows are replaced. The favourites benchmark needs no map and works on a
// database it fills itself.
const std::string kDemoMap = KORVEL_BINARY_DIR "/demo-card/Korvel/maps/LIE_OSM.map";
const std::vector<std::string> kStreetTyping = {"l", "la", "lan", "land", "i", "im", "im p", "im pa", "g", "ga"};

class Rows : public SearchResultSink {
public:
    // Clearing here means that the rows are those of the latest query, so the counters read after
    // a loop show one round and not a sum.
    void begin(int32_t, int32_t) override { rows.clear(); }
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        rows.push_back(std::move(record));
        // keptCount comes from the base class and is kept equal to the number of rows held after
        // each add.
        keptCount = static_cast<uint32_t>(rows.size());
        return true;
    }
    std::vector<std::unique_ptr<SearchRecord>> rows;
};

// The demo map with its road graph, the engine attached to it.
struct DemoMap {
    // Declared first and so destroyed last, after the engine and the entry that work on the map.
    ScopedPageCache pageCache;
    std::unique_ptr<MapEntry> entry;
    std::unique_ptr<MapSearchEngine> engine;
    Rows sink;

    bool open() {
        auto file = std::make_unique<MapFile>();
        if (!file->open(kDemoMap)) return false;
        entry = std::make_unique<MapEntry>(std::move(file));
        MapRoadGraph graph;
        std::string error;
        // A map whose road graph does not open is still used: the three parts stay unset and the
        // error text is dropped. The parts are moved into the entry before the engine is attached
        // to it.
        if (openRoadGraph(*entry->mapFile, graph, error)) {
            entry->roadAttributes = std::move(graph.codec.attributes);
            entry->attributeAccessor = std::move(graph.codec.accessor);
            entry->routeGraph = std::move(graph.graph);
        }
        engine = std::make_unique<MapSearchEngine>(nullptr, nullptr);
        engine->setSink(&sink);
        return engine->attach(*entry);
    }
    // Runs a complete query and returns its first row, or null when there is none. The pointer
    // refers into sink.rows and dies with the next query, so callers must copy what they need.
    const SearchResultRecord* first(uint32_t kind, const std::string& text) {
        engine->setKind(kind);
        engine->setQueryText(text);
        engine->runQuery();
        return sink.rows.empty() ? nullptr : static_cast<const SearchResultRecord*>(sink.rows[0].get());
    }
    // Schaan's area: the first town the search finds for it.
    uint32_t schaan() {
        const SearchResultRecord* town = first(kSearchTowns, "schaan");
        // A town that is not found gives 0, which callers cannot tell from an area with the index
        // 0.
        return town != nullptr ? town->areaIndex : 0;
    }
};

void BM_StreetKeystroke(benchmark::State& state) {
    DemoMap map;
    if (!map.open()) return state.SkipWithError("cannot open the demo card's map");
    const uint32_t area = map.schaan();
    size_t rows = 0;
    for (auto _ : state) {
        for (const std::string& text : kStreetTyping) {
            // schaan() has left the engine on the town search, so the streets must be requested
            // before a text is run. The request is repeated for each text and is part of the
            // measured time.
            map.engine->requestTownStreets(&map.sink, area);
            map.engine->setQueryText(text);
            map.engine->runQuery();
            rows += map.sink.rows.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kStreetTyping.size()));
    // Unlike the results counter of the town search, this is an average per keystroke: the sum is
    // divided by the iterations times the 10 texts.
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations() * kStreetTyping.size());
}
BENCHMARK(BM_StreetKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PoisNearVaduz(benchmark::State& state) {
    DemoMap map;
    if (!map.open()) return state.SkipWithError("cannot open the demo card's map");
    map.engine->setRequestPoint(GeoAngle::degreesToUnits(9.5215), GeoAngle::degreesToUnits(47.1410));
    map.engine->setKind(kSearchPoisNear);
    map.engine->setQueryText("");
    for (auto _ : state) map.engine->runQuery();
    state.counters["pois"] = static_cast<double>(map.sink.rows.size());
}
BENCHMARK(BM_PoisNearVaduz)->Unit(benchmark::kMicrosecond);

void BM_CrossingsOfAStreet(benchmark::State& state) {
    DemoMap map;
    if (!map.open()) return state.SkipWithError("cannot open the demo card's map");
    // The argument is evaluated first, so the town query inside schaan() is over before the street
    // request changes the engine's search.
    map.engine->requestTownStreets(&map.sink, map.schaan());
    map.engine->setQueryText("landstrasse");
    map.engine->runQuery();
    if (map.sink.rows.empty()) return state.SkipWithError("no Landstrasse in Schaan");
    // The id is copied out here because the crossings queries below clear the rows it comes from.
    const uint32_t street = static_cast<const SearchResultRecord&>(*map.sink.rows[0]).id;
    map.engine->setKind(kSearchCrossings);
    map.engine->setStreetElement(street);
    // Replaces the street name left from the query above, so that the crossings are not searched
    // with it.
    map.engine->setQueryText("");
    for (auto _ : state) map.engine->runQuery();
    state.counters["crossings"] = static_cast<double>(map.sink.rows.size());
}
BENCHMARK(BM_CrossingsOfAStreet)->Unit(benchmark::kMicrosecond);

// 10,000 favourites spread over the country, with the position index of
// the favourites table.
void BM_FavouritesNearPoint(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "korvel_bench_favourites.db").string();
    // A file left by an interrupted run would already hold the table, and the CREATE TABLE below
    // needs a fresh database.
    std::filesystem::remove(path);
    DBManager db;
    bool created = false;
    if (db.open(path, created) != 0) return state.SkipWithError("cannot create the user database");
    db.directQuery(
        "CREATE TABLE favourites (favouriteId INTEGER PRIMARY KEY, categoryId INTEGER, name VARCHAR(30), "
        "x INTEGER, y INTEGER, iconName VARCHAR(20), timeEnd INTEGER, type INTEGER);");
    db.directQuery("CREATE INDEX xy ON favourites (x, y);");
    // The fixed seed gives the same positions on every run with the same standard library, so
    // timings can be compared.
    std::mt19937 random(7);
    const int32_t west = GeoAngle::degreesToUnits(9.47), east = GeoAngle::degreesToUnits(9.64);
    const int32_t south = GeoAngle::degreesToUnits(47.05), north = GeoAngle::degreesToUnits(47.27);
    // One transaction covers all the inserts, so the setup does not commit 10,000 times. The
    // statement lives inside the lambda and is gone before the transaction call returns.
    db.transaction([&] {
        SqlStatement insert(db,
                            "INSERT INTO favourites (categoryId, name, x, y, iconName, timeEnd, type) "
                            "VALUES (1, ?, ?, ?, 'star', 0, 1);");
        for (int i = 0; i < 10000; ++i) {
            // Values in braces are evaluated from left to right, so x is drawn before y for each
            // row.
            insert.bind({"Favourite " + std::to_string(i), std::uniform_int_distribution<int32_t>(west, east)(random),
                         std::uniform_int_distribution<int32_t>(south, north)(random)});
            insert.execute();
            insert.reset();
        }
        return 0;
    });
    Rows sink;
    MapSearchEngine engine(nullptr, nullptr);
    engine.setDatabase(&db);
    engine.setSink(&sink);
    engine.setKind(kSearchPoisNear);
    engine.setPoiFilters(MapSearchEngine::kAnyPoi, 1, false, true);
    engine.setRequestPoint(GeoAngle::degreesToUnits(9.5215), GeoAngle::degreesToUnits(47.1410));
    engine.setQueryText("");
    for (auto _ : state) engine.runQuery();
    state.counters["favourites"] = static_cast<double>(sink.rows.size());
    // The timing is over and no query follows, so the database can be closed before its file is
    // deleted.
    db.close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_FavouritesNearPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
