/*
 * Opens the user database and brings its tables to the schema version this program expects. The
 * version is the highest number in the table info: a new file gets one row, and each upgrade step
 * adds another. upgradeSchema() reads it and then leaves the file alone, replaces it when it is
 * too old, or lets runUpgradeSteps() walk kSteps from the version found. Each step works through
 * an UpgradeStep, which remembers the first failure and so decides between commit and rollback.
 */
#include "storage/UserSchema.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"
#include "storage/SettingsStore.h"

namespace korvel {

int UserSchema::open(const std::string& path, bool& created) {
    int rc = db_.open(path, created);
    if (rc != SQLITE_OK || !created) {
        return rc;
    }
    // Only a file just created gets the table. If that fails the handle is closed, so the caller
    // is not left with an open database that has no version.
    rc = createInfoTable();
    if (rc != SQLITE_OK) {
        db_.close();
    }
    return rc;
}

int UserSchema::reopen(bool& current) {
    current = false;
    const bool wasOpen = db_.isOpen();
    int rc = db_.reopen();
    if (rc != SQLITE_OK) {
        return rc;
    }
    current = schemaVersion() == kSchemaVersion;
    // SQLITE_OK alone does not mean the schema fits: the caller must look at current as well. On a
    // mismatch, a database that was closed before is closed again, while one that was open stays
    // open.
    if (!current && !wasOpen) {
        db_.close();
    }
    return SQLITE_OK;
}

int UserSchema::schemaVersion() {
    QueryTable table;
    // Upgrades add rows instead of replacing them, so the newest comes first: rows 28, 29 and 30
    // give 30. A missing table, no row or an empty cell all give -1, which upgradeSchema() treats
    // as damage.
    if (db_.query("SELECT version FROM info ORDER BY version DESC;", table) != SQLITE_OK || table.rows == 0 ||
        table.columns == 0 || table.value(0, 0).empty()) {
        return -1;
    }
    return static_cast<int>(std::strtoll(table.value(0, 0).c_str(), nullptr, 10));
}

// The table gets the voice columns that older versions add by an upgrade
// step at once, so a new database is complete with its one commit.
int UserSchema::createInfoTable() {
    // Table and version row are committed together, so a failure cannot leave an info table
    // without a version.
    int rc = db_.transaction([this] {
        int rc = db_.directQuery(
            "CREATE TABLE info (version INT, creation_date INT, voice_version VARCHAR(20), voice_date INT);");
        return rc != SQLITE_OK ? rc : insertVersionRow(kSchemaVersion);
    });
    if (rc == SQLITE_OK) {
        db_.setExisted(false);
    }
    return rc;
}

int UserSchema::insertVersionRow(int version) {
    int64_t now = 0;
    DatabaseClock(db_).nowSeconds(now);
    // The voice columns are not named because upgrade steps also insert rows here before the step
    // that adds those columns has run.
    return db_.directQuery(
        DBManager::format("INSERT INTO info (version,creation_date) VALUES(%d,%lld);", version, (long long)now));
}

// Answers SQLITE_OK for a current schema, 1 after an upgrade or for a newer schema, kDamaged or
// kUpgradeFailed, or the result of open() when the file was replaced.
int UserSchema::upgradeSchema(bool& created, int& version) {
    created = false;
    version = schemaVersion();
    if (version == kSchemaVersion) {
        return SQLITE_OK;
    }
    // This test must stay ahead of the next one: -1 would otherwise pass as a very old version and
    // the file would be deleted.
    if (version < 0) {
        // The version cannot be read: the user decides what becomes of the file.
        return kDamaged;
    }
    if (version < kOldestUpgradable) {
        // The path is copied first because it is still needed after close(). The -wal and -shm
        // companions belong to the old file and must not meet the new one; a companion that does
        // not exist is no error.
        std::string path = db_.path();
        db_.close();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ignored;
            std::filesystem::remove(path + suffix, ignored);
        }
        return open(path, created);
    }
    // A newer database is left untouched. The answer is the same as after an upgrade, so only
    // version tells the two apart.
    if (version > kSchemaVersion) {
        return 1;
    }
    int rc = runUpgradeSteps(version);
    // Read again even after a failure, to show how far the steps got: from 28, with the step for
    // 30 failing, it is 30.
    version = schemaVersion();
    return rc == SQLITE_OK ? 1 : kUpgradeFailed;
}

// ---------------------------------------------------------------------------
// Schema upgrade. Each step runs in one transaction together with the info
// row of the version it reaches, so an interrupted or failed upgrade resumes
// at the first step that did not commit, and the row for the current version
// exists only when every step before it committed. Additions are made only
// where they are missing, so a database that already has one of them is
// completed instead of left half-way.

namespace {

// The statements of one step and their shared result. After a failure exec() does nothing more, so
// the step functions need no checks of their own, and runUpgradeSteps() reads rc() once at the
// end.
class UpgradeStep {
public:
    explicit UpgradeStep(DBManager& db) : db_(db) {}

    // Runs a statement unless an earlier one of the step failed.
    void exec(const std::string& statement) {
        if (rc_ == SQLITE_OK) {
            rc_ = db_.directQuery(statement);
        }
    }
    bool hasTable(const char* table) { return db_.tableExists(table); }
    bool hasColumn(const char* table, const char* column) {
        QueryTable ignored;
        // LIMIT 0 makes SQLite check the names without reading a row. The error for an unknown
        // column is the expected answer and stays out of rc_.
        return db_.query(DBManager::format("SELECT %s FROM %s LIMIT 0;", column, table), ignored) == 0;
    }
    // Adds a column to an existing table that lacks it; a missing table is
    // created whole by its owner later.
    bool addColumn(const char* table, const char* column, const char* type) {
        if (rc_ != SQLITE_OK || !hasTable(table) || hasColumn(table, column)) {
            return false;
        }
        exec(DBManager::format("ALTER TABLE %s ADD COLUMN %s %s;", table, column, type));
        return rc_ == SQLITE_OK;
    }
    bool createTable(const char* table, const char* statement) {
        if (rc_ != SQLITE_OK || hasTable(table)) {
            return false;
        }
        exec(statement);
        return rc_ == SQLITE_OK;
    }
    void updateIfTable(const char* table, const std::string& statement) {
        // An UPDATE or INSERT on a missing table would fail and with it the whole upgrade, so the
        // table is looked up first.
        if (hasTable(table)) {
            exec(statement);
        }
    }
    // Inserts a setting (valueSql is an SQL expression) unless the key is
    // already there, so that no key gets two rows.
    void insertSetting(const char* key, const std::string& valueSql) {
        if (!hasTable("settings")) {
            return;
        }
        exec(SettingsStore::insertIfMissingStatement(key, valueSql));
    }
    // %q doubles single quotes, so a value containing one remains a single SQL text.
    void insertSettingText(const char* key, const char* value) { insertSetting(key, DBManager::format("'%q'", value)); }
    // Empty when the table or the key is missing, so callers cannot tell that from an empty value.
    std::string setting(const char* key) {
        std::string value;
        if (hasTable("settings")) {
            db_.queryString(value, "SELECT value FROM settings WHERE key='%q' LIMIT 1;", key);
        }
        return value;
    }
    int rc() const { return rc_; }
    DBManager& db() { return db_; }

private:
    DBManager& db_;
    int rc_ = SQLITE_OK;
};

void stripPng(UpgradeStep& step, const char* table, const char* column) {
    // Cuts the last four characters: 'home.png' has 8, so the first 4 remain, 'home'. Names
    // without the ending are not matched and keep their full length.
    step.updateIfTable(table, DBManager::format("UPDATE %s SET %s = substr(%s, 1, length(%s) - 4) "
                                                "WHERE substr(%s, -4) = '.png';",
                                                table, column, column, column, column));
}

// Each step answers whether it changed what its flag stands for.
bool stepIcons(UpgradeStep& step) {
    stripPng(step, "groups", "groupIcon");
    stripPng(step, "categories", "categoryIcon");
    stripPng(step, "favourites", "iconName");
    step.insertSettingText("ActivePackage", "ZQ-EUR-PRT-*-*.*");
    return true;
}

bool stepPoiLastUse(UpgradeStep& step) {
    // Both calls are made before the || below; joined in one expression, a first success would
    // skip the second table.
    bool groups = step.addColumn("poi_group_visibility", "last_use_date", "INT");
    bool categories = step.addColumn("poi_category_visibility", "last_use_date", "INT");
    return groups || categories;
}

bool stepTraffic(UpgradeStep& step) {
    step.insertSettingText("Traffic", "false");
    step.insertSettingText("TrafficUpdateTime", "0");
    return true;
}

bool stepCommunityInfo(UpgradeStep& step) {
    // An existing table ends the step here, so the group row below, which has no check for
    // duplicates, is not added again. The INSERT names no columns and relies on their order and
    // number.
    if (!step.createTable("communities_items_info",
                          "CREATE TABLE communities_items_info (id INT, local_id INT, type INT, publisher_id INT, "
                          "collaborative VARCHAR(1), last_update INT);")) {
        return false;
    }
    step.updateIfTable("groups", "INSERT INTO groups values (NULL, 'community',  0, 'false','default',0,0,'true')");
    return true;
}

bool stepCommunitySettings(UpgradeStep& step) {
    // Unlike the other tables, this one is replaced even if it exists, and its rows are lost. If
    // the CREATE fails, the rollback brings the old table back.
    step.exec("DROP TABLE IF EXISTS communities_settings;");
    step.exec("CREATE TABLE communities_settings (key VARCHAR(20), value VARCHAR(20));");
    return true;
}

bool stepLastChange(UpgradeStep& step) {
    int64_t now = 0;
    DatabaseClock(step.db()).nowSeconds(now);
    // The columns come before the updates that fill them. One clock reading serves both tables, so
    // all existing rows get the same time.
    step.addColumn("categories", "last_change", "INTEGER");
    step.addColumn("favourites", "last_change", "INTEGER");
    step.updateIfTable("categories", DBManager::format("UPDATE categories SET last_change = %lld;", (long long)now));
    step.updateIfTable("favourites", DBManager::format("UPDATE favourites SET last_change = %lld;", (long long)now));
    step.addColumn("communities_items_info", "publisher_name", "VARCHAR(20)");
    step.addColumn("communities_items_info", "rating", "FLOAT");
    step.createTable(
        "communities_items_votes",
        "CREATE TABLE communities_items_votes (id INT, type INT, publisher_id INT, rating FLOAT, date INT);");
    return true;
}

bool stepItineraryGroup(UpgradeStep& step) {
    step.updateIfTable("groups",
                       "INSERT INTO groups values (NULL, 'itinerary',  0, 'false','my_itinerary',0,0,'false');");
    return true;
}

bool stepDescription(UpgradeStep& step) {
    step.addColumn("categories", "description", "VARCHAR(256)");
    step.updateIfTable("recents", "UPDATE recents set map_name=lower(map_name);");
    step.updateIfTable("groups", "UPDATE groups SET visible='false' WHERE groupName='itinerary';");
    return true;
}

bool stepCurrentItinerary(UpgradeStep& step) {
    step.createTable("current_itinerary",
                     "CREATE TABLE current_itinerary (wayPointID INTEGER, seqNumber INTEGER, startTime INTEGER, "
                     "endTime INTEGER, itineraryID INTEGER);");
    return true;
}

bool stepExpireDate(UpgradeStep& step) {
    step.addColumn("communities_items_info", "expire_date", "INT");
    return true;
}

bool stepVoiceAndTemplates(UpgradeStep& step) {
    std::string voice = step.setting("VoiceFile");
    if (voice.find(".zip") != std::string::npos) {
        // Swaps the last three characters: 'anna.zip' becomes 'anna.zbi'. A match has at least
        // four characters, so the position cannot fall below zero.
        voice.replace(voice.size() - 3, 3, "zbi");
        step.exec(DBManager::format("UPDATE settings SET value='%q' WHERE key='VoiceFile';", voice.c_str()));
    }
    step.addColumn("info", "voice_version", "VARCHAR(20)");
    step.addColumn("info", "voice_date", "INT");
    step.insertSettingText("MapTemplateAutoToggle", "false");
    // A subquery instead of a text: the map template already chosen carries on as the day
    // template.
    step.insertSetting("DayMapTemplate", "(SELECT value FROM settings where key = 'MapTemplate')");
    step.insertSettingText("NightMapTemplate", "night.xml");
    return true;
}

bool stepTrafficOff(UpgradeStep& step) {
    step.updateIfTable("settings", "UPDATE settings SET value='false' WHERE key='Traffic';");
    return true;
}

bool stepAdventureMode(UpgradeStep& step) {
    // The new flag follows the routing mode in use: 'adventure' gives 'true', any other or missing
    // mode 'false'.
    step.insertSettingText("AdventureMode", step.setting("RoutingMode") == "adventure" ? "true" : "false");
    return true;
}

bool stepStateCode(UpgradeStep& step) {
    step.addColumn("recents", "state_code", "INT");
    return true;
}

bool stepTogglers(UpgradeStep& step) {
    step.insertSettingText("FreeRoadTogglerSet", "Speed Hour");
    step.insertSettingText("NavigationTogglerSet", "TimeDestination DistanceDestination");
    step.insertSettingText("AdventureNavigationTogglerSet", "Altitude TravelledDistance");
    return true;
}

struct StepEntry {
    int upTo;        // runs for databases of this version or older
    bool onlyExact;  // runs only for a database of exactly upTo
    uint16_t flag;
    bool (*run)(UpgradeStep&);
};

// Must stay in ascending order, since each step records upTo + 1 as the version reached. No entry
// has 31: a database of 31 starts with the entry for 32, which records 33. The last entry has to
// lead to kSchemaVersion, or an upgraded database would never count as current.
constexpr StepEntry kSteps[] = {
    {18, true, UserSchema::kUpgradeIcons, stepIcons},
    {19, false, UserSchema::kUpgradePoiLastUse, stepPoiLastUse},
    {20, false, UserSchema::kUpgradeTraffic, stepTraffic},
    {21, false, UserSchema::kUpgradeCommunityInfo, stepCommunityInfo},
    {22, false, UserSchema::kUpgradeCommunitySettings, stepCommunitySettings},
    {23, false, UserSchema::kUpgradeLastChange, stepLastChange},
    {24, false, UserSchema::kUpgradeItineraryGroup, stepItineraryGroup},
    {25, false, UserSchema::kUpgradeDescription, stepDescription},
    {26, false, UserSchema::kUpgradeCurrentItinerary, stepCurrentItinerary},
    {27, false, UserSchema::kUpgradeExpireDate, stepExpireDate},
    {28, false, UserSchema::kUpgradeVoiceAndTemplates, stepVoiceAndTemplates},
    {29, false, UserSchema::kUpgradeTrafficOff, stepTrafficOff},
    {30, false, UserSchema::kUpgradeAdventureMode, stepAdventureMode},
    {32, false, UserSchema::kUpgradeStateCode, stepStateCode},
    {33, false, UserSchema::kUpgradeTogglers, stepTogglers},
};

}  // namespace

int UserSchema::runUpgradeSteps(int version) {
    for (const StepEntry& entry : kSteps) {
        // Compared with the version at the start, not the one reached so far: 18 runs every entry,
        // 19 skips the first, and 17 also skips it because that one needs an exact match.
        if (entry.onlyExact ? version != entry.upTo : version > entry.upTo) {
            continue;
        }
        bool changed = false;
        int rc = db_.transaction([&] {
            UpgradeStep step(db_);
            changed = entry.run(step);
            // The version row is added even when the step found nothing to change; otherwise the
            // database would stay at the old version.
            return step.rc() != SQLITE_OK ? step.rc() : insertVersionRow(entry.upTo + 1);
        });
        if (rc != SQLITE_OK) {
            return rc;
        }
        // Flags are raised only after the commit, so a step that was rolled back is not reported
        // as done.
        if (changed) {
            db_.addUpgradeFlags(entry.flag);
        }
    }
    return SQLITE_OK;
}

}  // namespace korvel
