#include "storage/DBManager.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/TempDir.h"

namespace korvel {
namespace {

const std::string kFixtures = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/userdb/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a database of an older version from the fixture scripts.
void buildVersion(const std::string& path, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (int v = 18; v <= version; ++v) {
        std::string script = readFile(kFixtures + "v" + std::to_string(v) + ".sql");
        ASSERT_FALSE(script.empty()) << v;
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error), SQLITE_OK) << v << ": " << error;
    }
    sqlite3_close(db);
}

// Tables with their (column, declared type) pairs, indexes with their
// columns; column order is left out because ALTER TABLE appends.
std::map<std::string, std::vector<std::string>> schemaOf(DBManager& db) {
    std::map<std::string, std::vector<std::string>> schema;
    QueryTable objects;
    EXPECT_EQ(db.query("SELECT type, name FROM sqlite_master ORDER BY name;", objects), 0);
    for (int r = 0; r < objects.rows; ++r) {
        const std::string& name = objects.value(r, 1);
        QueryTable columns;
        std::vector<std::string>& entry = schema[objects.value(r, 0) + " " + name];
        if (objects.value(r, 0) == "table") {
            db.query("PRAGMA table_info(\"" + name + "\");", columns);
            for (int c = 0; c < columns.rows; ++c) {
                entry.push_back(columns.value(c, 1) + " " + columns.value(c, 2));
            }
        } else {
            db.query("PRAGMA index_info(\"" + name + "\");", columns);
            for (int c = 0; c < columns.rows; ++c) {
                entry.push_back(columns.value(c, 2));
            }
        }
        std::sort(entry.begin(), entry.end());
    }
    return schema;
}

std::vector<std::string> settingKeys(DBManager& db) {
    QueryTable rows;
    db.query("SELECT key FROM settings;", rows);
    std::vector<std::string> keys;
    for (int r = 0; r < rows.rows; ++r) {
        keys.push_back(rows.value(r, 0));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string setting(DBManager& db, const char* key) {
    std::string value;
    db.queryString(value, "SELECT value FROM settings WHERE key='%q';", key);
    return value;
}

// A fresh version-34 database as the boot builds it for a new file.
struct Fresh {
    std::map<std::string, std::vector<std::string>> schema;
    std::vector<std::string> settingKeys;
};
Fresh freshDatabase(const test::TempDir& dir) {
    DBManager db;
    bool created = false;
    EXPECT_EQ(db.open(dir.file("fresh.db"), created), 0);
    EXPECT_TRUE(created);
    db.directQuery("ALTER TABLE info ADD COLUMN voice_version VARCHAR(20);");
    db.directQuery("ALTER TABLE info ADD COLUMN voice_date INT;");
    EXPECT_EQ(SettingsStore::createSettingsTable(&db), 0);
    EXPECT_EQ(db.directQuery(readFile(kFixtures + "v34.sql")), 0);
    return {schemaOf(db), settingKeys(db)};
}

TEST(DBManagerTest, MissingFileIsCreatedAtCurrentVersion) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("appdata"), created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(db.existed(), 0);
    EXPECT_EQ(db.schemaVersion(), 34);
    int rows = 0;
    EXPECT_EQ(db.count("info", nullptr, rows), 0);
    EXPECT_EQ(rows, 1);
    int64_t now = 0;
    db.nowSeconds(now);
    int creation = 0;
    db.queryInt(creation, "SELECT creation_date FROM info;");
    EXPECT_NEAR(creation, now, 5);
    EXPECT_TRUE(db.tableExists("info"));
    EXPECT_FALSE(db.tableExists("x' OR '1'='1"));

    // Crash-safe but never unsynchronised.
    std::string journal;
    int synchronous = 0;
    db.queryString(journal, "PRAGMA journal_mode;");
    db.queryInt(synchronous, "PRAGMA synchronous;");
    EXPECT_EQ(journal, "wal");
    EXPECT_EQ(synchronous, 1);

    // Opening the same path again keeps the connection; another reopens.
    EXPECT_EQ(db.open(dir.file("appdata"), created), 0);
    EXPECT_FALSE(created);
}

TEST(DBManagerTest, OperationsWithoutDatabase) {
    DBManager db;
    int out = 7;
    std::string text = "x";
    EXPECT_EQ(db.directQuery("SELECT 1;"), -1);
    EXPECT_EQ(db.queryInt(out, "SELECT 1;"), -2);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(db.queryString(text, "SELECT 1;"), -2);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(db.count("info", nullptr, out), -1);
    EXPECT_EQ(db.schemaVersion(), -1);
    bool current = true;
    EXPECT_EQ(db.reopen(current), -1);
    EXPECT_FALSE(current);
}

TEST(DBManagerTest, SingleValuesAndQuotedText) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("db"), created), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE t (k, v);"), 0);
    const char* tricky = "it's '); DROP TABLE t; --";
    ASSERT_EQ(db.directQuery(DBManager::format("INSERT INTO t VALUES('a','%q');", tricky)), 0);
    std::string value;
    EXPECT_EQ(db.queryString(value, "SELECT v FROM t WHERE v='%q';", tricky), 0);
    EXPECT_EQ(value, tricky);

    int number = 5;
    EXPECT_EQ(db.queryInt(number, "SELECT 'abc';"), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(db.queryInt(number, "SELECT 1, 2;"), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(db.queryInt(number, "SELECT '42x';"), 0);
    EXPECT_EQ(number, 42);
    EXPECT_NE(db.queryInt(number, "SELECT nonsense FROM nowhere;"), 0);

    float real = 1;
    EXPECT_EQ(db.queryFloat(real, "SELECT '%q';", "12,5"), 0);
    EXPECT_FLOAT_EQ(real, 12.5f);
    EXPECT_EQ(db.queryFloat(real, "SELECT 'x';"), 0);
    EXPECT_FLOAT_EQ(real, 0.0f);

    int rows = -5;
    EXPECT_EQ(db.count("t", "k='a'", rows), 0);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(db.count(nullptr, nullptr, rows), 1);
    EXPECT_EQ(rows, -1);

    QueryTable table;
    ASSERT_EQ(db.queryTable(table, "SELECT k, v, NULL AS n FROM t WHERE k='%q';", "a"), 0);
    ASSERT_EQ(table.columns, 3);
    ASSERT_EQ(table.rows, 1);
    EXPECT_EQ(table.columnName(2), "n");
    EXPECT_EQ(table.value(0, 1), tricky);
    EXPECT_EQ(table.value(0, 2), "");
}

TEST(DBManagerTest, DateAndTimeHelpers) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("db"), created), 0);
    setenv("TZ", "UTC", 1);
    tzset();

    int64_t seconds = 1;
    EXPECT_EQ(db.timestampToSeconds("20090301T1200", seconds), 0);  // 13 characters: no query
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(db.timestampToSeconds("20090301T12:30:00", seconds), 0);
    EXPECT_EQ(seconds, 1235910600);
    EXPECT_EQ(db.isoToSeconds("2009-03-01T12:30", seconds), 0);
    EXPECT_EQ(seconds, 1235910600);
    EXPECT_EQ(db.isoToSeconds("2009-03-01'); DROP TABLE info; --", seconds), 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(db.tableExists("info"));

    std::string text;
    EXPECT_EQ(db.formatLocalTime(1235910600, text), 0);
    EXPECT_EQ(text, "2009-03-01");
    EXPECT_EQ(db.formatLocalTime(1235910600, text, "%H:%M"), 0);
    EXPECT_EQ(text, "12:30");
    EXPECT_EQ(db.formatTime(text, "%d.%m.%Y", "2009-03-01 12:30:00"), 0);
    EXPECT_EQ(text, "01.03.2009");

    EXPECT_TRUE(db.isPast(1235910600));
    EXPECT_FALSE(db.isPast(0));
    int64_t now = 0;
    int64_t tomorrow = 0;
    db.nowSeconds(now);
    db.nowSeconds(tomorrow, "+1 day");
    EXPECT_NEAR(tomorrow - now, 86400, 2);
    EXPECT_FALSE(db.isPast(tomorrow));

    ASSERT_TRUE(db.todayDate(text));
    EXPECT_EQ(text.size(), 8u);
    EXPECT_EQ(db.nowDateTime().size(), 19u);

    std::string clock;
    std::string suffix;
    ASSERT_EQ(db.localClockText(clock, 4, nullptr, suffix, 2, true), 0);
    EXPECT_LE(clock.size(), 3u);
    EXPECT_EQ(suffix.size(), 1u);  // "A" or "P", cut to the size
    ASSERT_EQ(db.clockText(text, false), 0);
    EXPECT_EQ(text.size(), 5u);

    struct Case {
        int hour;
        int shown;
        const char* suffix;
    };
    for (const Case& c : {Case{12, 12, "AM"}, Case{0, 0, "AM"}, Case{13, 1, "PM"}, Case{23, 11, "PM"}}) {
        const char* s = nullptr;
        EXPECT_EQ(twelveHourClock(c.hour, s), c.shown) << c.hour;
        EXPECT_STREQ(s, c.suffix) << c.hour;
    }
}

class UpgradePathTest : public ::testing::TestWithParam<int> {};

TEST_P(UpgradePathTest, EndsAtTheFreshSchema) {
    test::TempDir dir;
    const std::string path = dir.file("appdata");
    buildVersion(path, GetParam());
    DBManager db;
    bool created = true;
    ASSERT_EQ(db.open(path, created), 0);
    EXPECT_FALSE(created);
    int version = 0;
    EXPECT_EQ(db.upgradeSchema(created, version), 1);
    EXPECT_EQ(version, 34);
    const Fresh fresh = freshDatabase(dir);
    EXPECT_EQ(schemaOf(db), fresh.schema);
    EXPECT_EQ(settingKeys(db), fresh.settingKeys);
    EXPECT_EQ(setting(db, "Traffic"), "false");
    EXPECT_EQ(setting(db, "VoiceFile"), "Voxa'EN.zbi");
    EXPECT_EQ(setting(db, "AdventureMode"), "true");
    EXPECT_EQ(setting(db, "DayMapTemplate"), "default.xml");
    std::string text;
    db.queryString(text, "SELECT map_name FROM recents;");
    EXPECT_EQ(text, "li-vaduz");
    db.queryString(text, "SELECT group_concat(groupIcon, ',') FROM groups;");
    EXPECT_EQ(text, "house,default,my_itinerary");
    db.queryString(text, "SELECT group_concat(iconName, ',') FROM favourites;");
    EXPECT_EQ(text, "star,png");
    db.queryString(text, "SELECT visible FROM groups WHERE groupName='itinerary';");
    EXPECT_EQ(text, "false");

    // Nothing is left to do on the next start.
    EXPECT_EQ(db.upgradeSchema(created, version), 0);
    EXPECT_EQ(version, 34);
}

INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradePathTest, ::testing::Range(18, 34));

TEST(DBManagerTest, UpgradeStepsAndTheirFlags) {
    struct Case {
        int from;
        uint16_t flags;
    };
    // Version 18 gets every step; 31 the state code and the togglers; 33 only the togglers.
    const Case cases[] = {{18, 0x7FFF},
                          {31, DBManager::kUpgradeStateCode | DBManager::kUpgradeTogglers},
                          {33, DBManager::kUpgradeTogglers}};
    for (const Case& c : cases) {
        test::TempDir dir;
        buildVersion(dir.file("db"), c.from);
        DBManager db;
        bool created = false;
        ASSERT_EQ(db.open(dir.file("db"), created), 0);
        int before = 0;
        db.count("settings", nullptr, before);
        int version = 0;
        EXPECT_EQ(db.upgradeSchema(created, version), 1);
        EXPECT_EQ(db.upgradeFlags(), c.flags) << c.from;
        int after = 0;
        db.count("settings", nullptr, after);
        if (c.from == 33) {
            EXPECT_EQ(after - before, 3);
        }
        int rows34 = 0;
        db.count("info", "version=34", rows34);
        EXPECT_EQ(rows34, 1);
    }
}

TEST(DBManagerTest, FailedStepKeepsTheVersionAndResumesLater) {
    test::TempDir dir;
    const std::string path = dir.file("db");
    buildVersion(path, 26);
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(path, created), 0);
    // A view in place of the table makes the step for version 27 fail.
    ASSERT_EQ(db.directQuery("DROP TABLE communities_items_info;"), 0);
    ASSERT_EQ(db.directQuery("CREATE VIEW communities_items_info AS SELECT 1 AS id;"), 0);
    int version = 0;
    EXPECT_EQ(db.upgradeSchema(created, version), DBManager::kUpgradeFailed);
    EXPECT_EQ(version, 27);  // the step for 26 committed, the one for 27 rolled back
    int rows34 = 0;
    db.count("info", "version=34", rows34);
    EXPECT_EQ(rows34, 0);

    ASSERT_EQ(db.directQuery("DROP VIEW communities_items_info;"), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE communities_items_info (id INT);"), 0);
    EXPECT_EQ(db.upgradeSchema(created, version), 1);
    EXPECT_EQ(version, 34);
    EXPECT_EQ(db.upgradeFlags() & DBManager::kUpgradeCurrentItinerary, DBManager::kUpgradeCurrentItinerary);
}

TEST(DBManagerTest, UnreadableOldAndNewerVersions) {
    test::TempDir dir;
    bool created = false;
    int version = 0;
    {
        // No "info" table: damaged, and the file with the user's data stays.
        const std::string path = dir.file("damaged");
        DBManager db;
        ASSERT_EQ(db.open(path, created), 0);
        ASSERT_EQ(db.directQuery("DROP TABLE info; CREATE TABLE favourites (name);"), 0);
        EXPECT_EQ(db.upgradeSchema(created, version), DBManager::kDamaged);
        EXPECT_EQ(version, -1);
        EXPECT_TRUE(db.tableExists("favourites"));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    {
        // Older than any upgrade: replaced by a fresh database; the old
        // version is reported for this start.
        DBManager db;
        ASSERT_EQ(db.open(dir.file("old"), created), 0);
        ASSERT_EQ(db.directQuery("DELETE FROM info; INSERT INTO info VALUES(12, 0); CREATE TABLE junk (a);"), 0);
        EXPECT_EQ(db.upgradeSchema(created, version), 0);
        EXPECT_TRUE(created);
        EXPECT_EQ(version, 12);
        EXPECT_EQ(db.schemaVersion(), 34);
        EXPECT_FALSE(db.tableExists("junk"));
    }
    {
        DBManager db;
        ASSERT_EQ(db.open(dir.file("newer"), created), 0);
        ASSERT_EQ(db.directQuery("INSERT INTO info VALUES(35, 0);"), 0);
        EXPECT_EQ(db.upgradeSchema(created, version), 1);
        EXPECT_EQ(version, 35);
    }
}

TEST(DBManagerTest, ReopenKeepsOnlyCurrentDatabases) {
    test::TempDir dir;
    const std::string path = dir.file("db");
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(path, created), 0);
    bool current = false;
    EXPECT_EQ(db.reopen(current), 0);
    EXPECT_TRUE(current);
    db.directQuery("INSERT INTO info VALUES(35, 0);");
    db.close();
    EXPECT_EQ(db.state(), 0u);
    EXPECT_EQ(db.reopen(current), 0);
    EXPECT_FALSE(current);
    EXPECT_FALSE(db.isOpen());
    std::filesystem::remove(path);
    EXPECT_EQ(db.reopen(current), SQLITE_CANTOPEN);
}

}  // namespace
}  // namespace korvel
