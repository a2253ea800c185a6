// The favourites store with 10,000 places around Liechtenstein: importing
// them from a KML and a CSV file in one transaction each (the target is under
// one second), the box query of one map screen over them (aim: under 1 ms),
// and the KML export of them all. And the route finder's 10,000 traffic
// events stored at the quit, into a store that holds them already: the quit
// waits for it, so it must grow only with their number.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesDB.h"
#include "favourites/TrafficEvents.h"
#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"
#include "storage/UserSchema.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlaces = 10000;

// A grid of places over the country's bounding box.
void placeAt(int i, double& lat, double& lon) {
    lat = 47.05 + 0.22 * (i / 100) / 100.0;
    lon = 9.47 + 0.17 * (i % 100) / 100.0;
}

struct Bench {
    Bench() {
        folder = fs::temp_directory_path() / ("korvel-bench-fav-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "favourites");
        std::ofstream csv(folder / "Places.csv");
        std::ofstream kml(folder / "places.kml");
        csv << "name;latitude;longitude;description;\n";
        kml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
               "<Document><Folder><name>Kml places</name>\n";
        for (int i = 0; i < kPlaces; ++i) {
            double lat = 0;
            double lon = 0;
            placeAt(i, lat, lon);
            char row[160];
            std::snprintf(row, sizeof row, "Place %d;%.6f;%.6f;Point number %d;\n", i, lat, lon, i);
            csv << row;
            std::snprintf(row, sizeof row,
                          "<Placemark><name>Place %d</name><Point><coordinates>%.6f,%.6f</coordinates></Point>"
                          "</Placemark>\n",
                          i, lon, lat);
            kml << row;
        }
        kml << "</Folder></Document></kml>\n";
    }
    ~Bench() { fs::remove_all(folder); }

    // A fresh store for each round.
    std::unique_ptr<korvel::FavouritesDB> open() {
        store.reset();
        db.close();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(folder / (std::string("KorvelDB") + suffix));
        }
        bool created = false;
        korvel::UserSchema(db).open((folder / "KorvelDB").string(), created);
        korvel::FavouritesSetup setup;
        setup.dataFolder = folder.string();
        setup.favouritesFolder = (folder / "favourites").string();
        return std::make_unique<korvel::FavouritesDB>(db, std::move(setup));
    }

    fs::path folder;
    korvel::DBManager db;
    std::unique_ptr<korvel::FavouritesDB> store;
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void importFile(benchmark::State& state, const char* name) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = b.open();
        korvel::ProgressJob job((b.folder / name).string());
        state.ResumeTiming();
        if (!store->importFileJob(job)) {
            state.SkipWithError("import failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}

void BM_ImportKml10000(benchmark::State& state) {
    importFile(state, "places.kml");
}
BENCHMARK(BM_ImportKml10000)->Unit(benchmark::kMillisecond);

void BM_ImportCsv10000(benchmark::State& state) {
    importFile(state, "Places.csv");
}
BENCHMARK(BM_ImportCsv10000)->Unit(benchmark::kMillisecond);

// The store holding the 10,000 places, made once.
korvel::FavouritesDB& loadedStore() {
    static std::unique_ptr<korvel::FavouritesDB> store = [] {
        Bench& b = bench();
        auto s = b.open();
        korvel::ProgressJob job((b.folder / "Places.csv").string());
        s->importFileJob(job);
        return s;
    }();
    return *store;
}

// One screen of the map at street level: about 2 km by 1.5 km around Vaduz.
void BM_BoxQueryOneScreen(benchmark::State& state) {
    korvel::FavouritesDB* store = &loadedStore();
    const int32_t left = korvel::degreesToUnitsD(9.51);
    const int32_t right = korvel::degreesToUnitsD(9.536);
    const int32_t bottom = korvel::degreesToUnitsD(47.13);
    const int32_t top = korvel::degreesToUnitsD(47.1435);
    size_t found = 0;
    for (auto _ : state) {
        auto list = store->favouritesInBox(left, top, right, bottom);
        found = list != nullptr ? list->size() : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["places"] = double(found);
}
BENCHMARK(BM_BoxQueryOneScreen)->Unit(benchmark::kMicrosecond);

void BM_ExportKml10000(benchmark::State& state) {
    korvel::FavouritesDB& store = loadedStore();
    for (auto _ : state) {
        korvel::ProgressJob job("all");
        job.subject = 0;
        if (!store.exportKml(job)) {
            state.SkipWithError("export failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_ExportKml10000)->Unit(benchmark::kMillisecond);

// The route finder's events, numbered from 1.
class TrafficEvents : public korvel::TrafficEventTable {
public:
    std::vector<korvel::FeedTrafficEvent> trafficEvents() const override { return events; }
    void replaceTraffic(const std::vector<korvel::FeedTrafficEvent>& feed, const std::function<bool()>&) override {
        events = feed;
    }
    void requestTrafficCheck() override {}

    std::vector<korvel::FeedTrafficEvent> events;
};

void BM_StoreTrafficEvents10000(benchmark::State& state) {
    Bench& b = bench();
    TrafficEvents traffic;
    for (uint32_t i = 0; i < uint32_t(kPlaces); ++i) {
        double lat = 0;
        double lon = 0;
        placeAt(int(i), lat, lon);
        traffic.events.push_back(
            {i + 1, 4, korvel::degreesToUnitsD(lon), korvel::degreesToUnitsD(lat), "Closed", "Works", 10, 4000000000u});
    }
    b.open();
    korvel::FavouritesSetup setup;
    setup.dataFolder = b.folder.string();
    setup.favouritesFolder = (b.folder / "favourites").string();
    setup.traffic = &traffic;
    korvel::FavouritesDB store(b.db, std::move(setup));
    store.storeTrafficEvents();
    for (auto _ : state) {
        if (!store.storeTrafficEvents()) {
            state.SkipWithError("storing failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlaces);
}
BENCHMARK(BM_StoreTrafficEvents10000)->Unit(benchmark::kMillisecond);

}  // namespace
