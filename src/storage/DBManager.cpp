#include "storage/DBManager.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/text/TextUtil.h"

namespace korvel {

namespace {

std::string vformat(const char* format, va_list args) {
    char* text = sqlite3_vmprintf(format, args);
    if (text == nullptr) {
        return {};
    }
    std::string result(text);
    sqlite3_free(text);
    return result;
}

int64_t decimal(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::string cut(const std::string& text, std::size_t size) {
    return size == 0 ? std::string() : text.substr(0, size - 1);
}

}  // namespace

int twelveHourClock(int hour, const char*& suffix) {
    if (hour >= 0 && hour <= 12) {
        suffix = "AM";
        return hour;
    }
    if (hour >= 13 && hour <= 23) {
        suffix = "PM";
        return hour - 12;
    }
    suffix = "";
    return hour;
}

DBManager::~DBManager() {
    close();
}

DBManager& DBManager::instance() {
    static DBManager manager;
    return manager;
}

std::string DBManager::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = vformat(format, args);
    va_end(args);
    return result;
}

int DBManager::openFile(const std::string& path, int flags) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return rc;
}

// Write-ahead logging with NORMAL synchronisation: a crash may lose the last
// commits but never corrupts the file, and writes stay cheap on flash cards.
int DBManager::configure() {
    sqlite3_busy_timeout(db_, 2000);
    directQuery("PRAGMA journal_mode = WAL;");
    return directQuery("PRAGMA synchronous = NORMAL;");
}

int DBManager::open(const std::string& path, bool& created) {
    created = false;
    if (db_ != nullptr) {
        if (path == path_) {
            return SQLITE_OK;
        }
        close();
    }
    int rc = openFile(path, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_CANTOPEN) {
        created = true;
        rc = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (rc != SQLITE_OK) {
            return rc;
        }
        state_ = 1;
        path_ = path;
        configure();
        rc = createInfoTable();
        if (rc != SQLITE_OK) {
            close();
            return rc;
        }
        return SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        return rc;
    }
    state_ = 1;
    path_ = path;
    configure();
    return SQLITE_OK;
}

int DBManager::reopen(bool& current) {
    current = false;
    if (path_.empty()) {
        return -1;
    }
    if (db_ != nullptr) {
        current = schemaVersion() == kSchemaVersion;
        return SQLITE_OK;
    }
    int rc = openFile(path_, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        return SQLITE_CANTOPEN;
    }
    configure();
    current = schemaVersion() == kSchemaVersion;
    if (!current) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return SQLITE_OK;
}

int DBManager::close() {
    state_ = 0;
    if (db_ == nullptr) {
        return SQLITE_OK;
    }
    int rc = sqlite3_close(db_);
    db_ = nullptr;
    return rc;
}

int DBManager::run(const std::string& statement, QueryTable* table) {
    if (db_ == nullptr) {
        return -1;
    }
    if (table != nullptr) {
        *table = QueryTable();
    }
    const char* tail = statement.c_str();
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK && tail != nullptr && *tail != '\0') {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, tail, -1, &stmt, &tail);
        if (rc != SQLITE_OK || stmt == nullptr) {
            break;  // an error, or only blanks and comments were left
        }
        const int columns = sqlite3_column_count(stmt);
        bool header = false;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (table == nullptr) {
                continue;
            }
            if (!header && table->columns == 0) {
                table->columns = columns;
                for (int c = 0; c < columns; ++c) {
                    table->cells.emplace_back(sqlite3_column_name(stmt, c));
                }
            }
            header = true;
            if (columns != table->columns) {
                continue;  // a later statement with another shape adds no rows
            }
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                table->cells.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
            ++table->rows;
        }
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        int finalRc = sqlite3_finalize(stmt);
        if (rc == SQLITE_OK) {
            rc = finalRc;
        }
    }
    return rc;
}

int DBManager::directQuery(const std::string& statement) {
    return run(statement, nullptr);
}

int DBManager::query(const std::string& statement, QueryTable& table) {
    return run(statement, &table);
}

int DBManager::changes() const {
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

int DBManager::queryTable(QueryTable& table, const char* format, ...) {
    if (db_ == nullptr || format == nullptr) {
        return -2;
    }
    va_list args;
    va_start(args, format);
    std::string statement = vformat(format, args);
    va_end(args);
    return query(statement, table);
}

// Runs a statement and answers its one cell; anything but exactly one
// non-empty cell leaves the text empty.
int DBManager::singleCell(const std::string& statement, std::string& cell) {
    cell.clear();
    QueryTable table;
    int rc = query(statement, table);
    if (rc == SQLITE_OK && table.rows == 1 && table.columns == 1) {
        cell = table.value(0, 0);
    }
    return rc;
}

// The one cell of a formatted statement; -2 without a database or format.
int DBManager::formattedCell(std::string& cell, const char* format, va_list args) {
    cell.clear();
    if (db_ == nullptr || format == nullptr) {
        return -2;
    }
    return singleCell(vformat(format, args), cell);
}

int DBManager::queryInt(int& out, const char* format, ...) {
    std::string cell;
    va_list args;
    va_start(args, format);
    int rc = formattedCell(cell, format, args);
    va_end(args);
    unsigned value = 0;
    out = !cell.empty() && std::sscanf(cell.c_str(), "%u", &value) == 1 ? static_cast<int>(value) : 0;
    return rc;
}

int DBManager::queryString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int rc = formattedCell(out, format, args);
    va_end(args);
    return rc;
}

int DBManager::queryFloat(float& out, const char* format, ...) {
    std::string cell;
    va_list args;
    va_start(args, format);
    int rc = formattedCell(cell, format, args);
    va_end(args);
    out = cell.empty() ? 0.0f : static_cast<float>(stringToDouble(cell));
    return rc;
}

int DBManager::count(const char* table, const char* condition, int& out) {
    out = -1;
    if (db_ == nullptr) {
        return -1;
    }
    if (table == nullptr) {
        return 1;
    }
    std::string statement = condition != nullptr ? format("SELECT count(1) FROM \"%w\" WHERE %s;", table, condition)
                                                 : format("SELECT count(1) FROM \"%w\";", table);
    QueryTable result;
    int rc = query(statement, result);
    if (rc != SQLITE_OK) {
        return rc;
    }
    if (result.rows != 1 || result.columns != 1) {
        return 1;
    }
    out = static_cast<int>(decimal(result.value(0, 0)));
    return SQLITE_OK;
}

bool DBManager::tableExists(const char* name) {
    int found = 0;
    return name != nullptr && queryInt(found, "select count(1) from sqlite_master where name='%q';", name) == 0 &&
           found == 1;
}

int DBManager::schemaVersion() {
    if (db_ == nullptr) {
        return -1;
    }
    QueryTable table;
    if (query("SELECT version FROM info ORDER BY version DESC;", table) != SQLITE_OK || table.rows == 0 ||
        table.columns == 0 || table.value(0, 0).empty()) {
        return -1;
    }
    return static_cast<int>(decimal(table.value(0, 0)));
}

int DBManager::createInfoTable() {
    int rc = directQuery("CREATE TABLE info (version INT, creation_date INT);");
    insertVersion();
    existed_ = 0;
    return rc;
}

int DBManager::insertVersion() {
    int64_t now = 0;
    nowSeconds(now);
    return directQuery(
        format("INSERT INTO info (version,creation_date) VALUES(%d,%lld);", kSchemaVersion, (long long)now));
}

int DBManager::upgradeSchema(bool& created, int& version) {
    created = false;
    version = schemaVersion();
    if (version == kSchemaVersion) {
        return SQLITE_OK;
    }
    if (version < 0) {
        // The version cannot be read: the user decides what becomes of the file.
        return kDamaged;
    }
    if (version < kOldestUpgradable) {
        std::string path = path_;
        close();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ignored;
            std::filesystem::remove(path + suffix, ignored);
        }
        return open(path, created);
    }
    if (version > kSchemaVersion) {
        return 1;
    }
    int rc = runUpgradeSteps(version);
    version = schemaVersion();
    return rc == SQLITE_OK ? 1 : kUpgradeFailed;
}

int DBManager::nowSeconds(int64_t& out, const char* modifier) {
    out = 0;
    std::string cell;
    int rc = modifier != nullptr ? singleCell(format("SELECT strftime('%%s','now','%q');", modifier), cell)
                                 : singleCell("SELECT strftime('%s','now');", cell);
    out = decimal(cell);
    return rc;
}

bool DBManager::isPast(int64_t seconds) {
    int64_t now = 0;
    nowSeconds(now);
    return seconds != 0 && seconds < now;
}

int DBManager::isoToSeconds(const std::string& dateTime, int64_t& out) {
    std::string cell;
    int rc = singleCell(format("SELECT strftime('%%s','%q')", dateTime.c_str()), cell);
    out = decimal(cell);
    return rc;
}

int DBManager::timestampToSeconds(const std::string& text, int64_t& out) {
    out = 0;
    if (text.size() < 15) {
        return 0;
    }
    std::string iso = text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + "T" + text.substr(9, 2) +
                      ":" + text.substr(12, 2);
    return isoToSeconds(iso, out);
}

int DBManager::formatLocalTime(int64_t seconds, std::string& out, const char* strftimeFormat) {
    return singleCell(format("SELECT strftime('%q', datetime('%lld', 'unixepoch'), 'localtime');",
                             strftimeFormat != nullptr ? strftimeFormat : "%Y-%m-%d", (long long)seconds),
                      out);
}

int DBManager::formatTime(std::string& out, const char* strftimeFormat, const std::string& timeText) {
    if (strftimeFormat == nullptr) {
        out.clear();
        return 1;
    }
    return singleCell(format("SELECT strftime('%q','%q','localtime');", strftimeFormat, timeText.c_str()), out);
}

std::string DBManager::nowDateTime() {
    std::string cell;
    singleCell("SELECT datetime('now');", cell);
    return cell;
}

bool DBManager::todayDate(std::string& out) {
    return singleCell("SELECT strftime('%Y%m%d', 'now');", out) == SQLITE_OK && !out.empty();
}

int DBManager::localTimeText(std::string& out) {
    return singleCell("SELECT strftime('%H:%M','now','localtime');", out);
}

int DBManager::localClockText(std::string& clock, std::size_t clockSize, const char* modifier, std::string& suffix,
                              std::size_t suffixSize, bool twelveHour) {
    clock.clear();
    suffix.clear();
    std::string cell;
    int rc = modifier != nullptr
                 ? singleCell(format("SELECT strftime('%%H:%%M','now','localtime','%q');", modifier), cell)
                 : singleCell("SELECT strftime('%H:%M','now','localtime');", cell);
    int hour = 0;
    int minute = 0;
    if (rc != SQLITE_OK || std::sscanf(cell.c_str(), "%d:%d", &hour, &minute) != 2) {
        return rc != SQLITE_OK ? rc : 1;
    }
    const char* ampm = "";
    if (twelveHour) {
        hour = twelveHourClock(hour, ampm);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", hour, minute);
    clock = cut(text, clockSize);
    suffix = cut(ampm, suffixSize);
    return SQLITE_OK;
}

int DBManager::clockText(std::string& out, bool twelveHour) {
    std::string cell;
    int hour = 0;
    int minute = 0;
    if (localTimeText(cell) != SQLITE_OK || std::sscanf(cell.c_str(), "%d:%d", &hour, &minute) != 2) {
        out.clear();
        return 1;
    }
    if (!twelveHour) {
        out = cell;
        return 0;
    }
    const char* ampm = "";
    hour = twelveHourClock(hour, ampm);
    char text[32];
    std::snprintf(text, sizeof text, "%0d:%02d %s", hour, minute, ampm);
    out = text;
    return 0;
}

bool DBManager::probe(const char* statement) {
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db_, statement, -1, &stmt, nullptr) == SQLITE_OK;
    sqlite3_finalize(stmt);
    return ok;
}

// ---------------------------------------------------------------------------
// Schema upgrade. Each step runs in one transaction together with the info
// row of the version it reaches, so an interrupted or failed upgrade resumes
// at the first step that did not commit, and the row for the current version
// exists only when every step before it committed. Additions are made only
// where they are missing, so a database that already has one of them is
// completed instead of left half-way.

namespace {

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
        exec(
            DBManager::format("INSERT INTO settings (key,value) SELECT '%q', %s WHERE NOT EXISTS (SELECT 1 FROM "
                              "settings WHERE key='%q');",
                              key, valueSql.c_str(), key));
    }
    void insertSettingText(const char* key, const char* value) { insertSetting(key, DBManager::format("'%q'", value)); }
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
    if (!step.createTable("communities_items_info",
                          "CREATE TABLE communities_items_info (id INT, local_id INT, type INT, publisher_id INT, "
                          "collaborative VARCHAR(1), last_update INT);")) {
        return false;
    }
    step.updateIfTable("groups", "INSERT INTO groups values (NULL, 'community',  0, 'false','default',0,0,'true')");
    return true;
}

bool stepCommunitySettings(UpgradeStep& step) {
    step.exec("DROP TABLE IF EXISTS communities_settings;");
    step.exec("CREATE TABLE communities_settings (key VARCHAR(20), value VARCHAR(20));");
    return true;
}

bool stepLastChange(UpgradeStep& step) {
    int64_t now = 0;
    step.db().nowSeconds(now);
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
        voice.replace(voice.size() - 3, 3, "zbi");
        step.exec(DBManager::format("UPDATE settings SET value='%q' WHERE key='VoiceFile';", voice.c_str()));
    }
    step.addColumn("info", "voice_version", "VARCHAR(20)");
    step.addColumn("info", "voice_date", "INT");
    step.insertSettingText("MapTemplateAutoToggle", "false");
    step.insertSetting("DayMapTemplate", "(SELECT value FROM settings where key = 'MapTemplate')");
    step.insertSettingText("NightMapTemplate", "night.xml");
    return true;
}

bool stepTrafficOff(UpgradeStep& step) {
    step.updateIfTable("settings", "UPDATE settings SET value='false' WHERE key='Traffic';");
    return true;
}

bool stepAdventureMode(UpgradeStep& step) {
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

constexpr StepEntry kSteps[] = {
    {18, true, DBManager::kUpgradeIcons, stepIcons},
    {19, false, DBManager::kUpgradePoiLastUse, stepPoiLastUse},
    {20, false, DBManager::kUpgradeTraffic, stepTraffic},
    {21, false, DBManager::kUpgradeCommunityInfo, stepCommunityInfo},
    {22, false, DBManager::kUpgradeCommunitySettings, stepCommunitySettings},
    {23, false, DBManager::kUpgradeLastChange, stepLastChange},
    {24, false, DBManager::kUpgradeItineraryGroup, stepItineraryGroup},
    {25, false, DBManager::kUpgradeDescription, stepDescription},
    {26, false, DBManager::kUpgradeCurrentItinerary, stepCurrentItinerary},
    {27, false, DBManager::kUpgradeExpireDate, stepExpireDate},
    {28, false, DBManager::kUpgradeVoiceAndTemplates, stepVoiceAndTemplates},
    {29, false, DBManager::kUpgradeTrafficOff, stepTrafficOff},
    {30, false, DBManager::kUpgradeAdventureMode, stepAdventureMode},
    {32, false, DBManager::kUpgradeStateCode, stepStateCode},
    {33, false, DBManager::kUpgradeTogglers, stepTogglers},
};

}  // namespace

int DBManager::runUpgradeSteps(int version) {
    for (const StepEntry& entry : kSteps) {
        if (entry.onlyExact ? version != entry.upTo : version > entry.upTo) {
            continue;
        }
        int rc = directQuery("BEGIN TRANSACTION;");
        if (rc != SQLITE_OK) {
            return rc;
        }
        UpgradeStep step(*this);
        bool changed = entry.run(step);
        int64_t now = 0;
        nowSeconds(now);
        step.exec(format("INSERT INTO info (version,creation_date) VALUES(%d,%lld);", entry.upTo + 1, (long long)now));
        rc = step.rc();
        if (rc == SQLITE_OK) {
            rc = directQuery("COMMIT;");
        }
        if (rc != SQLITE_OK) {
            directQuery("ROLLBACK;");
            return rc;
        }
        if (changed) {
            upgradeFlags_ |= entry.flag;
        }
    }
    return SQLITE_OK;
}

}  // namespace korvel
