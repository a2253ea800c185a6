/*
 * Keeps the user's alerts in an SQLite database, fills it from KML and CSV files and holds one
 * country's alerts in memory. An import reads a record, finds its country on the maps and stores
 * it, all in one transaction on its own connection; the end commits or rolls back and loads the
 * country in view again. Loading reads the per-country file, then the main database, into a fresh
 * list that is swapped in under listMutex_. The import list has its own order: importList() reads
 * it, importFiles() works through the paths it is handed, and deleteImportList() remembers and
 * removes it.
 */
#include "alerts/AlertsDB.h"

#include "alerts/AlertImportParsers.h"
#include "core/io/DelimitedTextReader.h"
#include "core/io/XmlFileSource.h"
#include "core/text/TextUtil.h"
#include "geometry/WorldUnits.h"
#include "storage/SqlStatement.h"

#include <sys/stat.h>
#include <algorithm>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace korvel {

namespace fs = std::filesystem;

namespace {

// A new table has the unit columns from the start. The info table is not made here:
// tablesPresent() finds no version and lets upgradeSchema() add it.
constexpr const char* kCreateAlerts =
    "CREATE TABLE alerts (name VARCHAR(20), lat VARCHAR(20), lon VARCHAR(20), speed VARCHAR(20), range "
    "VARCHAR(20), heading VARCHAR(20), type VARCHAR(20), country_code VARCHAR(20), distance_units VARCHAR(20), "
    "speed_units VARCHAR(20));";
constexpr const char* kCreateImportInfo = "CREATE TABLE import_info(filename VARCHAR(255), timestamp INT);";

// The largest range in world units whose square fits 32 bits.
constexpr int32_t kMaxRangeUnits = 46340;

// SQLite refuses to prepare a statement that names a missing table or column, which makes this a
// test for either without reading a row.
bool probe(DBManager& db, const char* sql) {
    return SqlStatement(db, sql).ok();
}

int64_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The listed file of an import-list name: inside the speedcams folder, or
// nothing for a name that could lead out of it.
std::optional<std::string> listedFile(const std::string& folder, const std::string& name) {
    if (!isSafeImportName(name)) return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    // The list names a file without its ending: "cams" stands for cams.kml. Links and dots are
    // resolved first, so that the parent compared below is the folder really meant; a file in a
    // subfolder is refused too.
    const fs::path file = fs::weakly_canonical(base / (name + ".kml"), ec);
    if (ec || file.parent_path() != base) return std::nullopt;
    return file.string();
}

// The angle is the whole cone, the result the sine of its half in 4096ths: 90 gives sin 45 * 4096
// = 2896. Text that is no number, or an angle outside 10 to 120, gives 1024, a sine of 0.25.
int32_t coneSineOf(const std::string& angleText) {
    int used = 0;
    const double angle = stringToDouble(angleText, &used);
    if (used == 0 || angle < 10 || angle > 120) return 1024;
    return static_cast<int32_t>(4096.0 * std::sin(angle / 2 * std::numbers::pi / 180.0));
}

// The column numbers follow the SELECT in loadAlerts() and must change with it. The columns hold
// text, and a number field that does not start with a number reads as 0.
AlertPoint alertFromRow(const SqlStatement& row) {
    auto number = [&](int column) { return std::atoi(row.text(column).c_str()); };
    auto degrees = [&](int column) {
        const std::string text = row.text(column);
        return text.empty() ? 0 : degreesToUnits(static_cast<float>(stringToDouble(text)));
    };
    AlertPoint a;
    a.y = degrees(1);
    a.x = degrees(2);
    a.speed = static_cast<int16_t>(number(3));
    // Limited before it becomes an integer: a range of millions of metres in
    // a card's database would not fit one.
    const float rangeUnits = static_cast<float>(number(4)) * static_cast<float>(kUnitsPerMetre) + 0.5f;
    const int32_t range = static_cast<int32_t>(std::clamp(rangeUnits, 0.0f, static_cast<float>(kMaxRangeUnits)));
    // 46340 squared is 2147395600, just under the largest signed 32-bit value of 2147483647; 46341
    // squared would be over it.
    a.rangeSquared = range * range;
    a.heading = static_cast<int16_t>(number(5));
    a.type = alertTypeCode(row.text(6));
    // A heading of -1 has no direction yet; findNearestAlert() fills it in from the driver's
    // heading at each check that gets that far.
    if (a.heading >= 0) {
        const MapPoint dir = headingVector(a.heading, a.y);
        a.dirX = dir.x;
        a.dirY = dir.y;
    }
    return a;
}

}  // namespace

// The order matters: opening creates the main file, after which takeOverInstalledDatabase() would
// find one and copy nothing. mainPath_ is built from paths_, which must stay declared before it.
AlertsDB::AlertsDB(Paths paths, AlertsHost host, const std::string& radarConeAngle)
    : paths_(std::move(paths)), host_(host), mainPath_(paths_.userFolder + "/alerts") {
    coneSine_ = coneSineOf(radarConeAngle);
    takeOverInstalledDatabase();
    openMainDatabase();
}

// The user's imports stay theirs: a main database left in the installed data
// by an older version is copied (with what its log holds) into the user's
// folder, where the one in the installed data is no longer touched.
void AlertsDB::takeOverInstalledDatabase() {
    const std::string installed = paths_.dataFolder + "/alerts";
    if (paths_.dataFolder.empty() || exists(mainPath_) || !exists(installed)) return;
    DBManager db;
    if (db.openReadOnly(installed) == 0) db.directQuery(DBManager::format("VACUUM INTO %Q;", mainPath_.c_str()));
}

AlertsDB::~AlertsDB() {
    mainDatabase_.close();
}

// A main database that is new gets its tables; one that is not an alert
// database at all is moved aside (it may be the user's only copy of an
// import) and replaced by a new one.
void AlertsDB::openMainDatabase() {
    {
        DBManager probeDb;
        bool created = false;
        if (probeDb.open(mainPath_, created) == 0) {
            // tablesPresent() also upgrades, so a database of an older schema can still count as
            // usable and keep its alerts.
            const bool usable = created || tablesPresent(probeDb);
            probeDb.close();
            if (!usable) {
                std::error_code ec;
                fs::rename(mainPath_, mainPath_ + ".damaged", ec);
            }
            if (created || !usable) createAlertsTable(mainPath_);
        }
    }
    bool created = false;
    mainDatabase_.open(mainPath_, created);
}

bool AlertsDB::createAlertsTable(const std::string& path) {
    DBManager db;
    bool created = false;
    if (db.open(path, created) != 0) return false;
    if (!created && tablesPresent(db)) return true;
    const bool made = db.directQuery(kCreateAlerts) == 0 && db.directQuery(kCreateImportInfo) == 0;
    // Asked again because it completes the new file: the two statements make no info table, and
    // the upgrade inside adds it with the version.
    return made && tablesPresent(db);
}

bool AlertsDB::tablesPresent(DBManager& db) {
    int version = 0;
    // A missing info table fails the query, so a new file and an old one both go through the
    // upgrade. Its result is not used; the two table tests decide.
    if (db.queryInt(version, "SELECT version FROM info;") != 0 || version != kSchemaVersion) {
        upgradeSchema(db);
    }
    return db.tableExists("alerts") && db.tableExists("import_info");
}

// Each step looks for what it would add, so an older schema can join at whichever step it needs
// and a second run changes nothing. BEGIN fails inside a transaction already open; the end is then
// left to whoever began it.
int AlertsDB::upgradeSchema(DBManager& db) {
    const bool began = db.directQuery("BEGIN TRANSACTION;") == 0;
    bool changed = false;
    int rc = 0;
    if (!probe(db, "SELECT lat FROM alerts")) {
        rc = db.directQuery(
            "CREATE TABLE alerts (name VARCHAR(20), lat VARCHAR(20), lon VARCHAR(20), speed VARCHAR(20), range "
            "VARCHAR(20), heading VARCHAR(20), type VARCHAR(20), country_code VARCHAR(20));");
        changed = true;
    }
    if (!probe(db, "SELECT distance_units FROM alerts")) {
        db.directQuery("ALTER TABLE alerts ADD COLUMN distance_units VARCHAR(20);");
        rc = db.directQuery("ALTER TABLE alerts ADD COLUMN speed_units VARCHAR(20);");
        changed = true;
    }
    if (!probe(db, "SELECT * from info;")) {
        db.directQuery("CREATE TABLE info (version INT, creation_date INT);");
        rc =
            executeBound(db, "INSERT INTO info (version, creation_date) VALUES (?, CAST(strftime('%s','now') AS INT));",
                         {kSchemaVersion});
        changed = true;
    }
    if (!probe(db, "SELECT * from import_info;")) {
        rc = db.directQuery(kCreateImportInfo);
        changed = true;
    }
    int version = 0;
    db.queryInt(version, "SELECT version FROM info;");
    // A database that lacks nothing but carries another number, say 34, gets only the new one.
    if (version != kSchemaVersion || changed) {
        rc = executeBound(db, "UPDATE info SET version=?;", {kSchemaVersion});
        changed = true;
    }
    // With nothing changed there is nothing to write, and ROLLBACK just ends the transaction.
    if (began) rc = db.directQuery(changed ? "COMMIT;" : "ROLLBACK;");
    return rc;
}

// The values must stand in the order of the column list. Numbers are bound as text, matching the
// VARCHAR columns and the comparison by country in loadAlerts().
int AlertsDB::insertAlert(DBManager& db, const AlertImportRecord& r) {
    return executeBound(
        db,
        "INSERT INTO alerts(name, lat, lon, speed, range, heading, type, country_code, "
        "distance_units, speed_units) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        {r.name, formatDouble(r.lat), formatDouble(r.lon), std::to_string(r.speed), std::to_string(r.range),
         std::to_string(r.heading), r.type, std::to_string(r.countryCode), r.distanceUnits, r.speedUnits});
}

int AlertsDB::deleteCountryAlerts(DBManager& db, uint16_t country) {
    return executeBound(db, "DELETE FROM alerts WHERE country_code=?;", {std::to_string(country)});
}

// The list's time of change in seconds since 1970; -1 when it has none.
int64_t AlertsDB::listStamp(const std::string& list) {
    struct stat info {};
    return ::stat(list.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

// A list imported before is remembered in the user's database with its
// time of change: on a read-only card it cannot be removed, and it is not
// offered again unless it changed.
bool AlertsDB::listImportedBefore(const std::string& list) {
    const int64_t stamp = listStamp(list);
    int count = 0;
    return stamp >= 0 && mainDatabase_.isOpen() &&
           mainDatabase_.queryInt(count,
                                  "SELECT count(1) FROM import_info WHERE filename = 'alerts.lst' AND "
                                  "timestamp = %lld;",
                                  static_cast<long long>(stamp)) == 0 &&
           count > 0;
}

void AlertsDB::rememberListImported(const std::string& list) {
    const int64_t stamp = listStamp(list);
    if (stamp < 0 || !mainDatabase_.isOpen()) return;
    mainDatabase_.directQuery("DELETE FROM import_info WHERE filename = 'alerts.lst';");
    executeBound(mainDatabase_, "INSERT INTO import_info(filename, timestamp) VALUES ('alerts.lst', ?);", {stamp});
}

void AlertsDB::importList() {
    if (importListRead_ || paths_.speedcamsFolder.empty()) return;
    // Set before reading, so a list that can't be read is not tried again in this run.
    importListRead_ = true;
    const std::string list = paths_.speedcamsFolder + "/alerts.lst";
    if (listImportedBefore(list)) {
        nothingToImport_ = true;
        return;
    }
    DelimitedTextReader reader(list);
    std::vector<std::string> fields;
    if (reader.readLine(fields)) {
        reader.setHeader(fields);
        const int column = reader.columnIndex("filename");
        for (fields.clear(); column >= 0 && reader.readLine(fields); fields.clear()) {
            if (static_cast<size_t>(column) >= fields.size() || fields[column].empty()) continue;
            const std::optional<std::string> file = listedFile(paths_.speedcamsFolder, fields[column]);
            if (file && exists(*file)) importPaths_.push_back(*file);
        }
    }
    nothingToImport_ = importPaths_.empty();
}

void AlertsDB::deleteImportList() {
    // Goes on when there is nothing to import or when the list was read and gave paths. Before
    // importList() or importFiles() has run, neither holds and the list stays.
    if (!nothingToImport_ && !(importListRead_ && !importPaths_.empty())) return;
    const std::string list = paths_.speedcamsFolder + "/alerts.lst";
    // Must come before the removal, as the stamp is read from the file itself.
    rememberListImported(list);
    std::error_code ec;
    fs::remove(list, ec);
    importPaths_.clear();
}

bool AlertsDB::importFiles(AlertImportProgress& progress, const std::atomic<bool>* cancel) {
    // The name decides the reader; the file is opened by its own name, as
    // Linux file names differ by case.
    auto importOne = [&]() {
        const std::string name = lower(progress.path);
        if (name.find(".csv") != std::string::npos) {
            importCsvFile(progress, cancel);
        } else if (name.find(".kml") != std::string::npos) {
            importKmlFile(progress, cancel);
        } else {
            return false;
        }
        return true;
    };
    if (!progress.path.empty()) return importOne();
    if (progress.paths.empty()) return false;
    for (const std::string& path : progress.paths) {
        progress.path = path;
        importOne();
    }
    nothingToImport_ = true;
    deleteImportList();
    return true;
}

// A file read to its end: what it held, said as such.
int AlertsDB::finishedText(const AlertImportProgress& progress) {
    if (progress.skipped > 0) return kImportDoneWithRefusals;
    return progress.imported > 0 ? kImportDone : kImportNothing;
}

int AlertsDB::percentOf(int64_t position, int64_t size) {
    return size > 0 ? static_cast<int>(std::clamp<int64_t>(position * 100 / size, 0, 100)) : 0;
}

// createAlertsTable() works on a connection of its own that is gone before db opens. With the
// transaction begun, even the removal of a country's old alerts can be undone.
bool AlertsDB::beginImport(DBManager& db) {
    bool created = false;
    return createAlertsTable(mainPath_) && db.open(mainPath_, created) == 0 &&
           db.directQuery("BEGIN TRANSACTION;") == 0;
}

bool AlertsDB::endImport(DBManager& db, bool commit, AlertImportProgress& progress) {
    bool committed = false;
    if (commit) {
        progress.messageText = kImportCommitting;
        committed = db.directQuery("COMMIT;") == 0;
    }
    // Reached after a failed COMMIT as well, so that a partly stored import does not stay behind.
    if (!committed) db.directQuery("ROLLBACK;");
    db.close();
    // Forced, because the country in view is often the one already loaded and would be skipped. It
    // comes after the close, so the main connection reads with the import's locks gone.
    reloadCountry(true);
    return committed;
}

// A country met for the first time in this file loses its old alerts, once.
void AlertsDB::storeRecord(DBManager& db, const AlertImportRecord& record, std::vector<uint16_t>& cleared,
                           AlertImportProgress& progress) {
    // For records of countries 49, 49 and 43, country 49 is cleared at the first and 43 at the
    // third. Without this list the second record would delete the first.
    if (std::find(cleared.begin(), cleared.end(), record.countryCode) == cleared.end()) {
        cleared.push_back(record.countryCode);
        if (deleteCountryAlerts(db, record.countryCode) != 0) ++progress.failedStatements;
    }
    if (insertAlert(db, record) != 0) {
        ++progress.failedStatements;
    } else {
        ++progress.imported;
    }
}

bool AlertsDB::importKmlFile(AlertImportProgress& progress, const std::atomic<bool>* cancel) {
    auto finish = [&](int text, bool ok) {
        progress.finished = true;
        progress.messageText = text;
        return ok;
    };
    if (progress.path.empty()) return finish(kImportNoFile, false);
    const int64_t size = fileSize(progress.path);
    XmlFileSource source(progress.path);
    if (size <= 0 || !source.isOpen()) return finish(kImportError, false);
    DBManager db;
    if (!beginImport(db)) return finish(kImportIncomplete, false);
    progress.messageText = kImportRunning;

    KmlAlertReader reader(source);
    std::vector<uint16_t> cleared;
    bool error = false;
    bool cancelled = false;
    for (;;) {
        if (cancel != nullptr && cancel->load()) {
            cancelled = true;
            break;
        }
        AlertImportRecord record;
        bool valid = false;
        const KmlAlertReader::Step step = reader.next(record, valid);
        progress.percentage = percentOf(reader.position(), size);
        if (step != KmlAlertReader::Step::Placemark) {
            // The reader stops early on malformed XML or when the file
            // could not be read to its end.
            error = step == KmlAlertReader::Step::Error || reader.position() < size;
            break;
        }
        std::optional<uint16_t> country;
        if (valid && finishPlacemark(record) && host_.maps != nullptr) {
            country = host_.maps->countryNear(record.x, record.y, kCountryRadius);
        }
        // loadAlerts() asks by country, so a placemark without one counts as skipped. With no maps
        // at hand this goes for each placemark of the file.
        if (!country) {
            ++progress.skipped;
            continue;
        }
        record.countryCode = *country;
        storeRecord(db, record, cleared, progress);
    }
    const bool committed = endImport(db, !error && !cancelled, progress);
    if (error) progress.errorPosition = reader.position();
    return finish(cancelled ? kImportCancelled : committed ? finishedText(progress) : kImportError, committed);
}

bool AlertsDB::importCsvFile(AlertImportProgress& progress, const std::atomic<bool>* cancel) {
    auto finish = [&](int text, bool ok) {
        progress.finished = true;
        progress.messageText = text;
        return ok;
    };
    if (progress.path.empty()) return finish(kImportNoFile, false);
    DelimitedTextReader reader(progress.path);
    if (!reader.isOpen()) return finish(kImportError, false);
    const int64_t size = fileSize(progress.path);
    progress.messageText = kImportRunning;
    DBManager db;
    if (!beginImport(db)) return finish(kImportIncomplete, false);

    std::vector<std::string> fields;
    // The first line must have exactly kCsvHeaderFields fields; otherwise the loop is not entered
    // and the import rolls back. What the fields say is not looked at.
    bool error = !reader.readLine(fields) || fields.size() != kCsvHeaderFields;
    bool cancelled = false;
    std::vector<uint16_t> cleared;
    for (fields.clear(); !error; fields.clear()) {
        if (cancel != nullptr && cancel->load()) {
            cancelled = true;
            break;
        }
        if (!reader.readLine(fields)) {
            // readLine() is false both at the end and on a failure; readFailed() tells the two
            // apart, so a half-read file is not committed.
            error = reader.readFailed();
            break;
        }
        progress.percentage = percentOf(static_cast<int64_t>(reader.position()), size);
        std::optional<AlertImportRecord> record = csvAlertRecord(fields);
        if (!record || record->speed <= 0) {
            ++progress.skipped;
            continue;
        }
        const std::optional<uint16_t> country =
            host_.maps != nullptr ? host_.maps->countryNear(record->x, record->y, kCountryRadius) : std::nullopt;
        // Unlike a placemark, a row with no country near it is kept, under country 0.
        record->countryCode = country.value_or(0);
        storeRecord(db, *record, cleared, progress);
    }
    const bool committed = endImport(db, !error && !cancelled, progress);
    if (error) progress.errorPosition = static_cast<int64_t>(reader.position());
    return finish(cancelled ? kImportCancelled : committed ? finishedText(progress) : kImportError, committed);
}

uint16_t AlertsDB::currentCountry() const {
    std::lock_guard lock(listMutex_);
    return currentCountry_;
}

size_t AlertsDB::loadedCount() const {
    std::lock_guard lock(listMutex_);
    return loadedAlerts_.size();
}

// A copy, so the caller can go through it without the lock while loadCountry() swaps the list.
std::vector<AlertPoint> AlertsDB::loadedAlerts() const {
    std::lock_guard lock(listMutex_);
    return loadedAlerts_;
}

void AlertsDB::reloadCountry(bool force) {
    const uint16_t country = host_.maps != nullptr ? host_.maps->viewCountry() : kNoAlertCountry;
    if (force) {
        forgetCountry();
    }
    loadCountry(country);
}

// Only the number is reset; the loaded alerts stay and go on warning until the next load replaces
// them.
void AlertsDB::forgetCountry() {
    std::lock_guard lock(listMutex_);
    currentCountry_ = kNoAlertCountry;
}

// Owns the number: it is freed on both ways out, and deleting a null pointer does nothing.
bool AlertsDB::loadCountryJob(AlertsDB* store, uint16_t* country) {
    if (store == nullptr || country == nullptr) {
        delete country;
        return false;
    }
    store->loadCountry(*country);
    delete country;
    return true;
}

void AlertsDB::loadCountry(uint16_t country) {
    if (country == kNoAlertCountry || currentCountry() == country) return;
    DBManager countryDb;
    for (const std::string* folder : {&paths_.secondDataFolder, &paths_.dataFolder}) {
        if (folder->empty()) continue;
        const std::string path = *folder + "/alerts_db/alerts." + std::to_string(country);
        // The first file that opens wins; one that fails lets the next folder have its turn. For
        // country 49 the file is alerts_db/alerts.49.
        if (exists(path) && countryDb.openReadOnly(path) == 0) break;
    }
    // Reading the databases may take a while, so it runs without the lock and the check is not
    // held up.
    std::vector<AlertPoint> list = loadAlerts(countryDb.isOpen() ? &countryDb : nullptr, country);
    std::lock_guard lock(listMutex_);
    // The list and its country change together under one lock. The old records move into the local
    // list, which is declared before the lock and so is freed after the lock is released.
    loadedAlerts_.swap(list);
    currentCountry_ = country;
}

// The country's alerts, per-country file first, at most 10000 in all. The
// enciphered table of the delivered files is not read: its cipher is not
// ours to know.
std::vector<AlertPoint> AlertsDB::loadAlerts(DBManager* countryDb, uint16_t country) {
    std::vector<AlertPoint> list;
    list.reserve(10);
    for (DBManager* source : {countryDb, mainDatabase_.isOpen() ? &mainDatabase_ : nullptr}) {
        if (source == nullptr || list.size() >= kMaxLoadedAlerts) continue;
        SqlStatement rows(*source,
                          "SELECT name, lat, lon, speed, range, heading, type FROM alerts WHERE country_code = ? "
                          "LIMIT ?;");
        // The limit is what is left: after 4000 alerts from the per-country file, 6000 from the
        // main database. The country is bound as text, the way insertAlert() stores it.
        rows.bind({std::to_string(country), static_cast<int64_t>(kMaxLoadedAlerts - list.size())});
        while (rows.next()) {
            const AlertPoint alert = alertFromRow(rows);
            if (alert.x == kUnsetCoordinate || alert.y == kUnsetCoordinate) continue;
            list.push_back(alert);
        }
    }
    return list;
}

}  // namespace korvel
