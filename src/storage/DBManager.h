// Thin layer over one SQLite database file: opening and closing it,
// statements, single values, result tables and transactions. What a file
// holds is its owner's business; the user database's schema is UserSchema.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korvel {

// The whole answer of a query: a header row of column names, then the rows,
// every cell as text (NULL reads as an empty text).
struct QueryTable {
    int columns = 0;
    int rows = 0;
    std::vector<std::string> cells;

    const std::string& columnName(int column) const { return cells[column]; }
    const std::string& value(int row, int column) const { return cells[(row + 1) * columns + column]; }
};

class DBManager {
public:
    DBManager() = default;
    ~DBManager();
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    // sqlite3_mprintf formatting: "%q" doubles quotes of a text put between
    // single quotes, "%Q" adds the quotes (or NULL). Every text from outside
    // the program goes into a statement through one of them.
    static std::string format(const char* format, ...);

    // Opens the file for reading and writing, creating it when missing.
    // created tells that the database holds nothing yet: a missing file, a
    // 0-byte one, or one left without any table by an interrupted creation.
    int open(const std::string& path, bool& created);
    // Opens an existing file for reading only (data delivered with the
    // maps): nothing is created or written beside it, also on a read-only
    // card and for a file in write-ahead-log mode. A file with its log
    // beside it is read from a private copy of both (the log's index would
    // have to be made beside them), which the close removes.
    int openReadOnly(const std::string& path);
    // Opens the file of the last open again without creating it: 0 when it
    // is open (or already was), -1 without a path, SQLITE_CANTOPEN when it
    // cannot be opened (a storage card that is gone).
    int reopen();
    int close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    // The handle's lock. Every statement and transaction of this manager
    // holds it; a caller that runs several statements as one unit (a
    // transaction spread over many calls, a bound statement) holds it too, so
    // that no other thread's statement lands inside its transaction.
    std::recursive_mutex& mutex() const { return mutex_; }
    // True while a transaction is open on the handle.
    bool inTransaction() const;

    int directQuery(const std::string& statement);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    int query(const std::string& statement, QueryTable& table);
    // Runs body between "BEGIN TRANSACTION;" and "COMMIT TRANSACTION;" and
    // answers its code; when body or the commit fails, everything it did is
    // rolled back and the failure answered.
    int transaction(const std::function<int()>& body);

    // Formatted like format(); single-value forms answer -2 without a
    // database or format, and leave 0 / empty unless the answer is exactly
    // one non-empty cell.
    int queryTable(QueryTable& table, const char* format, ...);
    int queryInt(int& out, const char* format, ...);
    int queryString(std::string& out, const char* format, ...);
    // The cell as a decimal number whose fraction may follow "." or ",".
    int queryFloat(float& out, const char* format, ...);
    // Runs a statement and answers its one cell; anything but exactly one
    // cell leaves the text empty.
    int singleCell(const std::string& statement, std::string& cell);

    // Prepared statements kept for reuse by SqlStatement, by their SQL text:
    // a statement handed out is not in the cache until it is given back
    // (reset, its bindings cleared). Call with the lock held.
    sqlite3_stmt* takeStatement(std::string_view sql);
    void giveBackStatement(std::string_view sql, sqlite3_stmt* statement);

    int count(const char* table, const char* condition, int& out);
    bool tableExists(const char* name);

    // What this run did to the file, for the stores that add their own rows:
    // 0 when the database was created in this run, 1 when it existed.
    uint16_t existed() const { return existed_; }
    void setExisted(bool existed) { existed_ = existed ? 1 : 0; }
    // One bit per schema upgrade step that ran in this run (UserSchema's flags).
    uint16_t upgradeFlags() const { return upgradeFlags_; }
    void addUpgradeFlags(uint16_t flags) { upgradeFlags_ |= flags; }
    uint32_t state() const { return state_; }

    // Every statement's prepare and step result: a statement refused for a
    // full disk (SQLITE_FULL, or any failure of a write the system refused
    // with ENOSPC) is remembered until the next open, so that a check that
    // finds a table missing can tell a full disk from a damaged file.
    void noteStepResult(int rc);
    bool diskWasFull() const { return diskWasFull_; }

private:
    int openFile(const std::string& path, int flags);
    // Copies the file and its log into a new private folder: the copy's
    // path, "" when it cannot be made.
    std::string makePrivateCopy(const std::string& path);
    int configure();
    bool holdsNothing();
    int run(const std::string& statement, QueryTable* table);
    int formattedCell(std::string& cell, const char* format, va_list args);

    void finalizeCachedStatements();

    mutable std::recursive_mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    uint32_t state_ = 1;
    sqlite3* db_ = nullptr;
    std::string path_;
    // The folder of the private copy a read-only open made; "" for none.
    std::string privateCopy_;
    uint16_t existed_ = 1;
    uint16_t upgradeFlags_ = 0;
    std::atomic<bool> diskWasFull_{false};
};

}  // namespace korvel
