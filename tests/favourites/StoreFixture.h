// A favourites store on a fresh user database in a temporary folder, with
// the settings store it reads, for the favourites suites.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "favourites/FavouritesDB.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"

namespace korvel::test {

// The route finder's traffic as a plain list.
class TrafficList : public TrafficEventTable {
public:
    std::vector<FeedTrafficEvent> trafficEvents() const override { return events; }
    // Every event lies on a road.
    void replaceTraffic(const std::vector<FeedTrafficEvent>& replacement,
                        const std::function<bool()>& stopped) override {
        if (whileSearching) {
            whileSearching();
        }
        if (!stopped()) {
            events = replacement;
            ++checks;
        }
    }
    void requestTrafficCheck() override { ++checks; }

    std::vector<FeedTrafficEvent> events;
    int checks = 0;
    // Runs where the roads of the events would be searched.
    std::function<void()> whileSearching;
};

// The text of a character table entry for an 8-bit character set, built
// with iconv: code, 0, byte count and the UTF-8 bytes, 35 characters each.
std::string charTableText(const char* charset);
// A voice archive holding the tables of the character sets.
void writeCharTableArchive(const std::string& path, const std::vector<const char*>& charsets);

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The store opened again on the same database, as at the next start.
    void reopen();
    FavouritesSetup makeSetup();
    // The favourites of a category by name.
    std::vector<std::string> namesIn(int32_t categoryId);
    int64_t count(const std::string& sql);
    FavouriteRecord place(const char* name, double lat, double lon, int32_t categoryId = 1);

    TempDir dir;
    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    TrafficList traffic;
    std::unique_ptr<FavouritesDB> store;
};

}  // namespace korvel::test
