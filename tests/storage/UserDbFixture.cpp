/*
 * Builds user databases from numbered SQL scripts and reduces a database to plain values that
 * tests can compare. A test makes an older file with buildVersion, upgrades it, and compares its
 * schemaOf and settingKeys with those from freshDatabase. Both results are sorted, so differences
 * in creation order don't count.
 */
#include "UserDbFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "storage/UserSchema.h"

namespace korvel::test {

namespace {

const std::string kFixtures = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/userdb/";

// A file that can't be opened gives an empty string, which buildVersion checks for.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The scripts build on each other: version 20 runs v18, v19 and v20 in turn on one database.
// ASSERT macros return from the function at the first failure, which is why it returns void.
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

Schema schemaOf(DBManager& db) {
    Schema schema;
    QueryTable objects;
    EXPECT_EQ(db.query("SELECT type, name FROM sqlite_master ORDER BY name;", objects), 0);
    for (int r = 0; r < objects.rows; ++r) {
        const std::string& name = objects.value(r, 1);
        QueryTable columns;
        // Keys join type and name, as in "table info". Taking the entry here records an object
        // even when it has no columns.
        std::vector<std::string>& entry = schema[objects.value(r, 0) + " " + name];
        if (objects.value(r, 0) == "table") {
            db.query("PRAGMA table_info(\"" + name + "\");", columns);
            for (int c = 0; c < columns.rows; ++c) {
                entry.push_back(columns.value(c, 1) + " " + columns.value(c, 2));
            }
        } else {
            // Column 2 of index_info is the column name, while table_info has the name in column 1
            // and the type in column 2.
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

// Expects "fresh.db" not to exist yet in dir, so call it once per directory. The result holds
// copies and outlives the local database.
FreshDatabase freshDatabase(const TempDir& dir) {
    DBManager db;
    bool created = false;
    EXPECT_EQ(UserSchema(db).open(dir.file("fresh.db"), created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(SettingsStore::createSettingsTable(&db), 0);
    EXPECT_EQ(db.directQuery(readFile(kFixtures + "v34.sql")), 0);
    return {schemaOf(db), settingKeys(db)};
}

}  // namespace korvel::test
