#include "storage/UserSchema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "UserDbFixture.h"
#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

using test::setting;

TEST(UserSchemaTest, NewDatabaseIsCreatedAtCurrentVersion) {
    test::TempDir dir;
    for (const char* name : {"missing", "zero-bytes"}) {
        const std::string path = std::string(name) == "missing" ? dir.file(name) : dir.write(name, "");
        DBManager db;
        UserSchema schema(db);
        bool created = false;
        ASSERT_EQ(schema.open(path, created), 0) << name;
        EXPECT_TRUE(created) << name;
        EXPECT_EQ(db.existed(), 0) << name;
        EXPECT_EQ(schema.schemaVersion(), 34) << name;
        int rows = 0;
        EXPECT_EQ(db.count("info", nullptr, rows), 0);
        EXPECT_EQ(rows, 1) << name;
        int64_t now = 0;
        DatabaseClock(db).nowSeconds(now);
        int creation = 0;
        db.queryInt(creation, "SELECT creation_date FROM info;");
        EXPECT_NEAR(creation, now, 5) << name;
        QueryTable columns;
        db.query("SELECT version, creation_date, voice_version, voice_date FROM info;", columns);
        EXPECT_EQ(columns.columns, 4) << name;

        db.close();
        ASSERT_EQ(schema.open(path, created), 0) << name;
        EXPECT_FALSE(created) << name;
    }
}

TEST(UserSchemaTest, SchemaVersionWithoutDatabase) {
    DBManager db;
    UserSchema schema(db);
    EXPECT_EQ(schema.schemaVersion(), -1);
    bool current = true;
    EXPECT_EQ(schema.reopen(current), -1);
    EXPECT_FALSE(current);
}

// A database of an older version from the fixture scripts, opened.
struct OlderDatabase {
    explicit OlderDatabase(int version) {
        test::buildVersion(path, version);
        bool created = true;
        EXPECT_EQ(schema.open(path, created), 0);
        EXPECT_FALSE(created);
    }
    test::TempDir dir;
    const std::string path = dir.file("appdata");
    DBManager db;
    UserSchema schema{db};
    bool created = false;
};

class UpgradePathTest : public ::testing::TestWithParam<int> {};

TEST_P(UpgradePathTest, EndsAtTheFreshSchema) {
    OlderDatabase older(GetParam());
    auto& [dir, path, db, schema, created] = older;
    int version = 0;
    EXPECT_EQ(schema.upgradeSchema(created, version), 1);
    EXPECT_EQ(version, 34);
    const test::FreshDatabase fresh = test::freshDatabase(dir);
    EXPECT_EQ(test::schemaOf(db), fresh.schema);
    EXPECT_EQ(test::settingKeys(db), fresh.settingKeys);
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
    EXPECT_EQ(schema.upgradeSchema(created, version), 0);
    EXPECT_EQ(version, 34);
}

INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradePathTest, ::testing::Range(18, 34));

TEST(UserSchemaTest, UpgradeStepsAndTheirFlags) {
    struct Case {
        int from;
        uint16_t flags;
    };
    // Version 18 gets every step; 31 the state code and the togglers; 33 only the togglers.
    const Case cases[] = {{18, 0x7FFF},
                          {31, UserSchema::kUpgradeStateCode | UserSchema::kUpgradeTogglers},
                          {33, UserSchema::kUpgradeTogglers}};
    for (const Case& c : cases) {
        OlderDatabase older(c.from);
        auto& [dir, path, db, schema, created] = older;
        int before = 0;
        db.count("settings", nullptr, before);
        int version = 0;
        EXPECT_EQ(schema.upgradeSchema(created, version), 1);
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

TEST(UserSchemaTest, FailedStepKeepsTheVersionAndResumesLater) {
    OlderDatabase older(26);
    auto& [dir, path, db, schema, created] = older;
    // A view in place of the table makes the step for version 27 fail.
    ASSERT_EQ(db.directQuery("DROP TABLE communities_items_info;"), 0);
    ASSERT_EQ(db.directQuery("CREATE VIEW communities_items_info AS SELECT 1 AS id;"), 0);
    int version = 0;
    EXPECT_EQ(schema.upgradeSchema(created, version), UserSchema::kUpgradeFailed);
    EXPECT_EQ(version, 27);  // the step for 26 committed, the one for 27 rolled back
    int rows34 = 0;
    db.count("info", "version=34", rows34);
    EXPECT_EQ(rows34, 0);

    ASSERT_EQ(db.directQuery("DROP VIEW communities_items_info;"), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE communities_items_info (id INT);"), 0);
    EXPECT_EQ(schema.upgradeSchema(created, version), 1);
    EXPECT_EQ(version, 34);
    EXPECT_EQ(db.upgradeFlags() & UserSchema::kUpgradeCurrentItinerary, UserSchema::kUpgradeCurrentItinerary);
}

// A step of several statements that fails in any one of them leaves none
// behind and is not done: the earlier statements are rolled back, the later
// ones do not run, and the version stays.
TEST(UserSchemaTest, StepFailingInOneStatementLeavesNothing) {
    struct Case {
        int from;
        const char* refusal;  // a trigger that makes the last statement of the step fail
        int versionAfter;
        const char* leftover;  // counts what the step's earlier statements would have left
    };
    const Case cases[] = {
        // Step 23 adds four columns, updates two tables and creates a table;
        // its version row is refused.
        {22, "CREATE TRIGGER refuse BEFORE INSERT ON info WHEN NEW.version = 24 BEGIN SELECT RAISE(ABORT, 'no'); END;",
         23,
         "SELECT (SELECT count(1) FROM pragma_table_info('categories') WHERE name='last_change') + "
         "(SELECT count(1) FROM pragma_table_info('communities_items_info') WHERE name='rating') + "
         "(SELECT count(1) FROM sqlite_master WHERE name='communities_items_votes');"},
        // Step 33 inserts three settings; the third is refused.
        {33,
         "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'AdventureNavigationTogglerSet' "
         "BEGIN SELECT RAISE(ABORT, 'no'); END;",
         33, "SELECT count(1) FROM settings WHERE key IN ('FreeRoadTogglerSet', 'NavigationTogglerSet');"},
        // Step 33 again, its first setting refused: the two after it would succeed.
        {33,
         "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'FreeRoadTogglerSet' "
         "BEGIN SELECT RAISE(ABORT, 'no'); END;",
         33, "SELECT count(1) FROM settings WHERE key IN ('NavigationTogglerSet', 'AdventureNavigationTogglerSet');"},
    };
    for (const Case& c : cases) {
        OlderDatabase older(c.from);
        auto& [dir, path, db, schema, created] = older;
        ASSERT_EQ(db.directQuery(c.refusal), 0);
        int version = 0;
        EXPECT_EQ(schema.upgradeSchema(created, version), UserSchema::kUpgradeFailed) << c.from;
        EXPECT_EQ(version, c.versionAfter) << c.from;
        int leftover = -1;
        EXPECT_EQ(db.queryInt(leftover, "%s", c.leftover), 0) << c.from;
        EXPECT_EQ(leftover, 0) << c.from;
        EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1) << c.from;
    }
}

TEST(UserSchemaTest, UnreadableOldAndNewerVersions) {
    test::TempDir dir;
    bool created = false;
    int version = 0;
    {
        // Tables but no "info": damaged, and the file with the user's data stays.
        const std::string path = dir.file("damaged");
        DBManager db;
        UserSchema schema(db);
        ASSERT_EQ(schema.open(path, created), 0);
        ASSERT_EQ(db.directQuery("DROP TABLE info; CREATE TABLE favourites (name);"), 0);
        EXPECT_EQ(schema.upgradeSchema(created, version), UserSchema::kDamaged);
        EXPECT_EQ(version, -1);
        EXPECT_TRUE(db.tableExists("favourites"));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    {
        // A file that is no database: not created over, reported as damaged.
        const std::string path = dir.write("garbage", std::string(4096, 'x'));
        DBManager db;
        UserSchema schema(db);
        ASSERT_EQ(schema.open(path, created), 0);
        EXPECT_FALSE(created);
        EXPECT_EQ(schema.upgradeSchema(created, version), UserSchema::kDamaged);
        EXPECT_EQ(std::filesystem::file_size(path), 4096u);
    }
    {
        // Older than any upgrade: replaced by a fresh database; the old
        // version is reported for this start.
        DBManager db;
        UserSchema schema(db);
        ASSERT_EQ(schema.open(dir.file("old"), created), 0);
        ASSERT_EQ(db.directQuery("DELETE FROM info; INSERT INTO info (version) VALUES(12); CREATE TABLE junk (a);"), 0);
        EXPECT_EQ(schema.upgradeSchema(created, version), 0);
        EXPECT_TRUE(created);
        EXPECT_EQ(version, 12);
        EXPECT_EQ(schema.schemaVersion(), 34);
        EXPECT_FALSE(db.tableExists("junk"));
    }
    {
        DBManager db;
        UserSchema schema(db);
        ASSERT_EQ(schema.open(dir.file("newer"), created), 0);
        ASSERT_EQ(db.directQuery("INSERT INTO info (version) VALUES(35);"), 0);
        EXPECT_EQ(schema.upgradeSchema(created, version), 1);
        EXPECT_EQ(version, 35);
    }
}

TEST(UserSchemaTest, ReopenKeepsOnlyCurrentDatabases) {
    test::TempDir dir;
    const std::string path = dir.file("db");
    DBManager db;
    UserSchema schema(db);
    bool created = false;
    ASSERT_EQ(schema.open(path, created), 0);
    bool current = false;
    EXPECT_EQ(schema.reopen(current), 0);
    EXPECT_TRUE(current);
    db.directQuery("INSERT INTO info (version) VALUES(35);");
    EXPECT_EQ(schema.reopen(current), 0);
    EXPECT_FALSE(current);
    EXPECT_TRUE(db.isOpen());  // an open database stays open
    db.close();
    EXPECT_EQ(schema.reopen(current), 0);
    EXPECT_FALSE(current);
    EXPECT_FALSE(db.isOpen());
    std::filesystem::remove(path);
    EXPECT_EQ(schema.reopen(current), SQLITE_CANTOPEN);
}

}  // namespace
}  // namespace korvel
