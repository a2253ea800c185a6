#include "storage/DBManager.h"

#include <sqlite3.h>

#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/io/CardFile.h"
#include "core/io/FileIo.h"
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

// Byte 18 of a database file's header is 2 for write-ahead logging.
bool inWalMode(int handle) {
    char header[20] = {};
    return readFully(handle, header, sizeof header) == ssize_t(sizeof header) && header[18] == 2;
}

// A path as a "file:" URI: every character that is not plainly safe is
// percent-encoded, so that no "?" or "#" of a folder name starts a query.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

}  // namespace

DBManager::~DBManager() {
    close();
}

std::string DBManager::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = vformat(format, args);
    va_end(args);
    return result;
}

int DBManager::openFile(const std::string& path, int flags) {
    std::lock_guard lock(mutex_);
    diskWasFull_ = false;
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

// A file that is not a database at all fails the query and counts as
// holding something: its owner reports it, nobody overwrites it.
bool DBManager::holdsNothing() {
    std::string objects;
    return singleCell("SELECT count(1) FROM sqlite_master;", objects) == SQLITE_OK && objects == "0";
}

int DBManager::open(const std::string& path, bool& created) {
    std::lock_guard lock(mutex_);
    created = false;
    if (db_ != nullptr) {
        if (path == path_) {
            return SQLITE_OK;
        }
        close();
    }
    int rc = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc != SQLITE_OK) {
        return rc;
    }
    state_ = 1;
    path_ = path;
    configure();
    created = holdsNothing();
    return SQLITE_OK;
}

// Delivered data may sit on a read-only card. A file in write-ahead-log mode
// would need "-wal" and "-shm" files beside it even to be read, and would
// leave them on the card; with no log beside it nothing waits to be read
// there, so it is opened as immutable and nothing is created beside it.
int DBManager::openReadOnly(const std::string& path) {
    close();
    // A named pipe or a device in the database's place is refused here:
    // the engine's own open of it would wait.
    const CardFileHandle file = openCardFile(path);
    if (file.status != CardFileHandle::Status::Open) {
        if (file.status == CardFileHandle::Status::Refused) {
            std::fprintf(stderr, "database: %s is not read: %s\n", path.c_str(), file.reason.c_str());
        }
        return SQLITE_CANTOPEN;
    }
    const bool wal = inWalMode(file.handle);
    ::close(file.handle);
    std::error_code error;
    const bool logBeside = wal && std::filesystem::exists(path + "-wal", error);
    const std::string copy = logBeside ? makePrivateCopy(path) : std::string();
    if (logBeside && copy.empty()) {
        std::fprintf(stderr, "database: %s and its log cannot be read\n", path.c_str());
        return SQLITE_CANTOPEN;
    }
    const int rc = wal && !logBeside ? openFile(fileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                                     : openFile(logBeside ? copy : path, SQLITE_OPEN_READONLY);
    if (rc == SQLITE_OK) {
        state_ = 1;
        path_ = path;
    }
    return rc;
}

int DBManager::reopen() {
    std::lock_guard lock(mutex_);
    if (path_.empty()) {
        return -1;
    }
    if (db_ != nullptr) {
        return SQLITE_OK;
    }
    if (openFile(path_, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        return SQLITE_CANTOPEN;
    }
    configure();
    return SQLITE_OK;
}

std::string DBManager::makePrivateCopy(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string folder = (fs::temp_directory_path(error) / "korvel-db-XXXXXX").string();
    if (error || mkdtemp(folder.data()) == nullptr) return {};
    privateCopy_ = folder;
    const std::string copy = folder + "/" + fs::path(path).filename().string();
    const bool copied = fs::copy_file(path, copy, error) && fs::copy_file(path + "-wal", copy + "-wal", error);
    return copied ? copy : std::string();
}

int DBManager::close() {
    std::lock_guard lock(mutex_);
    state_ = 0;
    finalizeCachedStatements();
    int rc = SQLITE_OK;
    if (db_ != nullptr) {
        rc = sqlite3_close(db_);
        db_ = nullptr;
    }
    if (!privateCopy_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(privateCopy_, error);
        privateCopy_.clear();
    }
    return rc;
}

int DBManager::run(const std::string& statement, QueryTable* table) {
    std::lock_guard lock(mutex_);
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
        noteStepResult(rc);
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
        noteStepResult(rc);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        int finalRc = sqlite3_finalize(stmt);
        if (rc == SQLITE_OK) {
            rc = finalRc;
        }
    }
    return rc;
}

// Enough for the statements of a store's hot paths; beyond it statements
// are finalised after use rather than kept.
constexpr size_t kCachedStatements = 64;

sqlite3_stmt* DBManager::takeStatement(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found == statements_.end()) {
        return nullptr;
    }
    sqlite3_stmt* statement = found->second;
    statements_.erase(found);
    return statement;
}

void DBManager::giveBackStatement(std::string_view sql, sqlite3_stmt* statement) {
    if (statement == nullptr) {
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (db_ == nullptr || statements_.size() >= kCachedStatements ||
        !statements_.emplace(std::string(sql), statement).second) {
        sqlite3_finalize(statement);
    }
}

void DBManager::finalizeCachedStatements() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    statements_.clear();
}

void DBManager::noteStepResult(int rc) {
    // A full file system also fails the shared-memory index of the log (an
    // I/O error, not SQLITE_FULL); the system's error number tells it.
    const bool failed = rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE;
    if ((rc & 0xff) == SQLITE_FULL || (failed && db_ != nullptr && sqlite3_system_errno(db_) == ENOSPC)) {
        diskWasFull_ = true;
    }
}

int DBManager::directQuery(const std::string& statement) {
    return run(statement, nullptr);
}

int DBManager::query(const std::string& statement, QueryTable& table) {
    return run(statement, &table);
}

int DBManager::changes() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

bool DBManager::inTransaction() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

// A failed COMMIT (a busy reader, a full disk) leaves the transaction open;
// the ROLLBACK then ends it, so nothing of a failed body ever stays.
int DBManager::transaction(const std::function<int()>& body) {
    std::lock_guard lock(mutex_);
    int rc = directQuery("BEGIN TRANSACTION;");
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = body();
    if (rc == SQLITE_OK) {
        rc = directQuery("COMMIT TRANSACTION;");
    }
    if (rc != SQLITE_OK) {
        directQuery("ROLLBACK TRANSACTION;");
    }
    return rc;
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
    out = static_cast<int>(std::strtoll(result.value(0, 0).c_str(), nullptr, 10));
    return SQLITE_OK;
}

bool DBManager::tableExists(const char* name) {
    int found = 0;
    return name != nullptr && queryInt(found, "select count(1) from sqlite_master where name='%q';", name) == 0 &&
           found == 1;
}

}  // namespace korvel
