// The user's stores at their limits: the once-a-second speed-camera check
// over 10,000 alerts, loading a country of 10,000 alerts, recording a recent
// destination in a full table, and importing a KML of 10,000 placemarks.
#include "alerts/AlertsDB.h"
#include "core/Publications.h"
#include "geometry/WorldUnits.h"
#include "search/RecentsDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Loads the alert and recents stores with large amounts of data and times their main operations.
// Each benchmark works in a temporary Folder that is deleted with its contents at the end.
// AlertsBench writes a grid of alerts to a country file, publishes a settings store and only then
// creates the AlertsDB, while fixed answers take the place of real maps. The recents and import
// benchmarks build their smaller setups themselves. The published settings pointer is global
// state, so it has to be cleared before the settings it points to are destroyed.
constexpr uint16_t kCountry = 123;
constexpr double kLat = 47.14;
constexpr double kLon = 9.52;

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "korvel-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in pattern, so pattern is the real
        // path afterwards. A failure leaves the path empty.
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~Folder() {
        std::error_code ignored;
        // The overload with an error code is used because a destructor must not throw. The empty
        // path of a failed creation is skipped.
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Gives the same country for every position, so the store runs without any map being open.
class AnywhereInLiechtenstein : public korvel::AlertMaps {
public:
    std::optional<uint16_t> countryNear(int32_t, int32_t, int32_t) override { return kCountry; }
    uint16_t viewCountry() override { return kCountry; }
    bool adventureMode() override { return false; }
    int roadSpeedLimit() override { return 0; }
    std::optional<uint16_t> roadCountry() override { return std::nullopt; }
    std::string countrySign(uint16_t) override { return "FL"; }
};

// 10,000 alerts on a grid; `spanDegrees` wide around the driver.
void writeAlerts(const std::string& path, double spanDegrees) {
    korvel::AlertsDB::createAlertsTable(path);
    korvel::DBManager db;
    bool created = false;
    db.open(path, created);
    db.transaction([&] {
        korvel::AlertImportRecord r;
        r.name = "camera";
        r.speed = 50;
        r.range = 500;
        r.heading = 0;
        r.type = "fixed";
        r.countryCode = kCountry;
        for (int i = 0; i < korvel::kMaxLoadedAlerts; ++i) {
            // Integer division gives the row and the remainder the column of a 100 by 100 grid
            // centred on the driver. With a span of 0.2 degrees, alert 250 is in row 2 and column
            // 50: latitude 47.14 - 0.1 + 0.004 = 47.044 and longitude 9.52.
            r.lat = kLat - spanDegrees / 2 + spanDegrees * (i / 100) / 100;
            r.lon = kLon - spanDegrees / 2 + spanDegrees * (i % 100) / 100;
            korvel::AlertsDB::insertAlert(db, r);
        }
        return 0;
    });
}

struct AlertsBench {
    explicit AlertsBench(double spanDegrees) {
        fs::create_directories(folder.path() + "/alerts_db");
        // The 123 in the file name repeats kCountry, so the two have to change together.
        writeAlerts(folder.path() + "/alerts_db/alerts.123", spanDegrees);
        bool created = false;
        userDb.open(folder.path() + "/userdb", created);
        korvel::SettingsStore::createSettingsTable(&userDb);
        settings = std::make_unique<korvel::SettingsStore>(&userDb);
        // setSetting takes no store argument, so the settings are published before it is called.
        korvel::published().settings = settings.get();
        korvel::setSetting("RadarAlert", "true");
        store = std::make_unique<korvel::AlertsDB>(korvel::AlertsDB::Paths{folder.path(), "", "", folder.path()},
                                                   korvel::AlertsHost{&maps, nullptr, nullptr});
    }
    ~AlertsBench() {
        // The store goes first, while the settings are still published. Then the global pointer is
        // cleared, before the member it points to is destroyed.
        store.reset();
        korvel::published().settings = nullptr;
    }

    // The order of the members matters: they are destroyed in reverse, so the store goes before
    // the maps it points to, the settings before their database, and the folder last.
    Folder folder;
    AnywhereInLiechtenstein maps;
    korvel::DBManager userDb;
    std::unique_ptr<korvel::SettingsStore> settings;
    std::unique_ptr<korvel::AlertsDB> store;
};

// Spread over the country (0.2 degrees), and all 10,000 within the search
// square around the driver (0.015 degrees), the worst case.
void BM_CheckTenThousandAlerts(benchmark::State& state) {
    AlertsBench bench(state.range(0) == 0 ? 0.2 : 0.015);
    bench.store->loadCountry(kCountry);
    const int32_t x = korvel::degreesToUnitsD(kLon);
    const int32_t y = korvel::degreesToUnitsD(kLat);
    for (auto _ : state) {
        bench.store->check(x, y, 40, 0, false);
    }
    // Reports how many alerts were really loaded, since a smaller number would make the timing
    // meaningless.
    state.counters["alerts"] = static_cast<double>(bench.store->loadedCount());
}
BENCHMARK(BM_CheckTenThousandAlerts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LoadTenThousandAlerts(benchmark::State& state) {
    AlertsBench bench(0.2);
    for (auto _ : state) {
        bench.store->reloadCountry(true);
    }
    state.counters["alerts"] = static_cast<double>(bench.store->loadedCount());
}
BENCHMARK(BM_LoadTenThousandAlerts)->Unit(benchmark::kMillisecond);

// Each add overwrites the oldest row of a full table, the longest path.
void BM_RecentsAdd(benchmark::State& state) {
    Folder folder;
    korvel::DBManager db;
    bool created = false;
    db.open(folder.path() + "/userdb", created);
    int64_t now = 1000;
    // The clock captures now by reference, so raising now in the loop makes each destination later
    // than the one before.
    korvel::RecentsDB recents(&db, {{}, [&] { return now; }});
    korvel::RecentDestination d;
    d.type = korvel::kRecentPoi;
    d.mapName = "LIE_OSM.map";
    d.countryCode = kCountry;
    uint32_t id = 0;
    for (auto _ : state) {
        // A new id, position and text in each round keep the destination from matching an earlier
        // one.
        d.id = ++id;
        d.x = static_cast<int32_t>(id);
        d.text = "Destination " + std::to_string(id);
        ++now;
        recents.add(d);
    }
}
BENCHMARK(BM_RecentsAdd)->Unit(benchmark::kMicrosecond);

void BM_ImportKmlTenThousand(benchmark::State& state) {
    Folder folder;
    const std::string kml = folder.path() + "/cameras.kml";
    {
        std::ofstream out(kml);
        out << "<?xml version=\"1.0\"?>\n<kml><Document>\n";
        for (int i = 0; i < korvel::kMaxLoadedAlerts; ++i) {
            out << "<Placemark><name>Camera " << i
                << "</name><description>speed=50;units=kph;type=fixed</description><LookAt><range>300</range>"
                   "<heading>90</heading></LookAt><Point><coordinates>"
                << kLon + (i % 100) * 1e-3 << "," << kLat + (i / 100) * 1e-3
                << ",0</coordinates></Point></Placemark>\n";
        }
        out << "</Document></kml>\n";
    }
    AnywhereInLiechtenstein maps;
    korvel::AlertsDB store(korvel::AlertsDB::Paths{folder.path(), "", "", folder.path()},
                           korvel::AlertsHost{&maps, nullptr, nullptr});
    for (auto _ : state) {
        // A new progress object each round lets the count start afresh, and the round passes only
        // if exactly all the placemarks were imported.
        korvel::AlertImportProgress progress;
        progress.path = kml;
        if (!store.importKmlFile(progress, nullptr) || progress.imported != korvel::kMaxLoadedAlerts) {
            state.SkipWithError("the import failed");
            break;
        }
    }
}
BENCHMARK(BM_ImportKmlTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
