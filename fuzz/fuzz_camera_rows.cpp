// Arbitrary bytes as the rows of a card's per-country speed-camera database:
// one row a line, its fields (name, lat, lon, speed, range, heading, type)
// separated by ','. The store loads the country from that database, as the
// map screen does when the country comes into view.
#include "FuzzScratch.h"
#include "alerts/AlertsDB.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace korvel;
namespace fs = std::filesystem;

constexpr uint16_t kCountry = 123;
constexpr size_t kMaxRows = 64;

// The installed data with the country's database, and the store over it.
struct Card {
    Card() {
        std::error_code ignored;
        fs::create_directories(folder / "alerts_db", ignored);
        fs::create_directories(folder / "user", ignored);
        const std::string path = (folder / "alerts_db" / ("alerts." + std::to_string(kCountry))).string();
        AlertsDB::createAlertsTable(path);
        bool created = false;
        database.open(path, created);
        store = std::make_unique<AlertsDB>(AlertsDB::Paths{folder.string(), "", "", (folder / "user").string()},
                                           AlertsHost{});
    }
    ~Card() {
        store.reset();
        database.close();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder = fs::path(KORVEL_FUZZ_SCRATCH_DIR) / ("cameras." + std::to_string(getpid()));
    DBManager database;
    std::unique_ptr<AlertsDB> store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Card card;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    card.database.transaction([&] {
        card.database.directQuery("DELETE FROM alerts;");
        for (size_t row = 0; row < kMaxRows && !text.empty(); ++row) {
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            std::array<std::string, 7> fields;
            for (std::string& field : fields) {
                const size_t comma = line.find(',');
                field = std::string(line.substr(0, comma));
                line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
            }
            executeBound(card.database,
                         "INSERT INTO alerts(name, lat, lon, speed, range, heading, type, country_code) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
                         {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                          std::to_string(kCountry)});
        }
        return 0;
    });
    // Another country first, so that this one is read anew.
    card.store->loadCountry(kCountry + 1);
    card.store->loadCountry(kCountry);
    for (const AlertPoint& alert : card.store->loadedAlerts()) {
        if (alert.rangeSquared < 0) __builtin_trap();
    }
    return 0;
}
