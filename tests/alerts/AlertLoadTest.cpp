/*
 * Writes alert databases into the installed, second and user folders and checks what a store loads
 * from them for one country. The store takes the delivered alerts of one data folder first and
 * then adds those of the main database in the user's folder, so the tests tell the sources apart
 * by latitude and by position in the loaded list. Others check that installed data stays
 * untouched, that the total is limited, and that a damaged or older main database is dealt with
 * when the store is made.
 */
#include "AlertsFixture.h"

#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace korvel {
namespace {

using test::kLiechtenstein;

// Writes `count` alerts named `name` into the alert database at path.
void writeAlerts(const std::string& path, const std::string& name, int count, double lat = 47.14) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Also run on databases that already hold alerts, whose rows stay: a second call for the same
    // path adds to the first, so the main database can grow from 1 row to 2 within a test.
    ASSERT_TRUE(AlertsDB::createAlertsTable(path));
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(path, created), 0);
    // One transaction spares a commit for each of up to 9990 rows. The first insert that fails
    // ends the loop, and its code becomes the result of the lambda.
    ASSERT_EQ(db.transaction([&] {
        AlertImportRecord r;
        r.name = name;
        r.lat = lat;
        r.speed = 50;
        r.range = 200;
        r.type = "fixed";
        r.countryCode = kLiechtenstein;
        for (int i = 0; i < count; ++i) {
            // The small step keeps the positions distinct while the longitude stays below 9.6 even
            // for 9990 alerts. Latitude is the same for the whole call and so marks the source.
            r.lon = 9.5 + i * 1e-5;
            if (const int rc = AlertsDB::insertAlert(db, r); rc != 0) return rc;
        }
        return 0;
    }),
              0);
}

class AlertLoadTest : public ::testing::Test, public test::AlertsFixture {};

// Every file below a folder with its size and time of change.
std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> listing(const std::string& folder) {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// The installed data may be on a read-only card: the store only reads it.
// Its camera database in write-ahead-log mode is read without side files,
// and the user's imports that an older version kept there are copied into
// the user's folder, where the store writes.
TEST_F(AlertLoadTest, TheInstalledDataIsOnlyRead) {
    writeAlerts(dataFolder() + "/alerts_db/alerts.123", "delivered", 4, 47.0);
    writeAlerts(dataFolder() + "/alerts", "imported earlier", 1, 47.2);
    const auto before = listing(dataFolder());
    ASSERT_EQ(before.size(), 2u);  // the writer's side files are gone
    // Without write permission on the folders no file can be created in them, so a store that
    // needed side files there would fail to read. The comparison of listings covers accounts that
    // such permissions do not bind.
    std::filesystem::permissions(dataFolder() + "/alerts_db", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::filesystem::permissions(dataFolder(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    {
        std::unique_ptr<AlertsDB> store = makeStore();
        EXPECT_TRUE(store->dbOpen());
        store->loadCountry(kLiechtenstein);
        // 4 delivered alerts and the 1 copied from the old main database.
        EXPECT_EQ(store->loadedCount(), 5u);
        EXPECT_EQ(mainRows(), 1);
        // Checked while the store is open, when side files would exist, and once more after it is
        // closed, when a late write would show.
        EXPECT_EQ(listing(dataFolder()), before);
    }
    EXPECT_EQ(listing(dataFolder()), before);
    // Entries of a folder can be deleted only with write permission on it, so the permission is
    // given back before the test ends.
    for (const char* folder : {"", "/alerts_db"}) {
        std::filesystem::permissions(dataFolder() + folder, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// The file in the second folder replaces the one of the same name in the first and is not merged
// with it: 2 alerts from there and 1 imported make 3, not 7.
TEST_F(AlertLoadTest, SecondDataFolderFirstThenTheMainDatabase) {
    writeAlerts(dataFolder() + "/alerts_db/alerts.123", "first folder", 4, 47.0);
    writeAlerts(secondFolder() + "/alerts_db/alerts.123", "second folder", 2, 47.1);
    std::unique_ptr<AlertsDB> store = makeStore();
    writeAlerts(store->mainPath(), "imported", 1, 47.2);
    store->loadCountry(kLiechtenstein);
    const std::vector<AlertPoint> alerts = store->loadedAlerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].y, degreesToUnits(47.1f));
    EXPECT_EQ(alerts[2].y, degreesToUnits(47.2f));
    EXPECT_EQ(alerts[0].type, 8);
    EXPECT_EQ(alerts[0].rangeSquared, 1080 * 1080);  // 200 m
    EXPECT_EQ(store->currentCountry(), kLiechtenstein);

    // The main database now holds 2 rows, but the loaded list stays at 3 until reloadCountry()
    // reads the sources again and finds 2 + 2.
    writeAlerts(store->mainPath(), "imported", 1, 47.2);
    store->loadCountry(kLiechtenstein);
    EXPECT_EQ(store->loadedCount(), 3u) << "the current country is not loaded again";
    store->reloadCountry(true);
    EXPECT_EQ(store->loadedCount(), 4u);
    store->loadCountry(kNoAlertCountry);
    EXPECT_EQ(store->loadedCount(), 4u);
    // No database has alerts for country 40, so the job succeeds with an empty list that replaces
    // the 4 loaded before.
    EXPECT_TRUE(AlertsDB::loadCountryJob(store.get(), new uint16_t(40)));
    EXPECT_EQ(store->loadedCount(), 0u);
    EXPECT_FALSE(AlertsDB::loadCountryJob(nullptr, new uint16_t(40)));
}

TEST_F(AlertLoadTest, TenThousandAcrossSources) {
    writeAlerts(secondFolder() + "/alerts_db/alerts.123", "delivered", 9990);
    std::unique_ptr<AlertsDB> store = makeStore();
    writeAlerts(store->mainPath(), "imported", 25, 47.2);
    store->loadCountry(kLiechtenstein);
    const std::vector<AlertPoint> alerts = store->loadedAlerts();
    // 9990 and 25 would make 10015. The limit of 10000 cuts the last source, so indexes 0 to 9989
    // are delivered alerts and the remaining 10 are imported ones.
    ASSERT_EQ(alerts.size(), 10000u);
    EXPECT_EQ(alerts[9989].y, degreesToUnits(47.14f));
    EXPECT_EQ(alerts[9990].y, degreesToUnits(47.2f));
}

// A main database that is not an alert database is kept aside and
// replaced; an older schema is upgraded in place, its rows kept.
TEST_F(AlertLoadTest, MainDatabaseRepairAndUpgrade) {
    dir.write("user/alerts", "this is not a database, but it is someone's file");
    std::unique_ptr<AlertsDB> store = makeStore();
    EXPECT_TRUE(store->dbOpen());
    EXPECT_TRUE(std::filesystem::exists(userFolder() + "/alerts.damaged"));
    EXPECT_EQ(mainRows(), 0);
    // Releases the new database before its file is removed.
    store.reset();

    std::filesystem::remove(userFolder() + "/alerts");
    {
        DBManager old;
        bool created = false;
        ASSERT_EQ(old.open(userFolder() + "/alerts", created), 0);
        ASSERT_EQ(old.directQuery("CREATE TABLE alerts (name VARCHAR(20), lat VARCHAR(20), lon VARCHAR(20), speed "
                                  "VARCHAR(20), range VARCHAR(20), heading VARCHAR(20), type VARCHAR(20), "
                                  "country_code VARCHAR(20));"
                                  "INSERT INTO alerts VALUES ('old', '47.1', '9.5', '50', '200', '-1', 'fixed', "
                                  "'123');"),
                  0);
    }
    store = makeStore();
    // The old table had no distance_units column, so one match proves both that the column was
    // added and that the old row survived with NULL in it.
    EXPECT_EQ(mainRows("distance_units IS NULL"), 1);
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(userFolder() + "/alerts", created), 0);
    int version = 0;
    EXPECT_EQ(db.queryInt(version, "SELECT version FROM info;"), 0);
    EXPECT_EQ(version, AlertsDB::kSchemaVersion);
    EXPECT_TRUE(db.tableExists("import_info"));
}

}  // namespace
}  // namespace korvel
