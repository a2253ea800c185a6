// Thin layer over one SQLite database file: statements, single values,
// result tables, the date helpers SQLite computes, and the user database's
// schema (version 34) with its upgrade from older versions.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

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
    static constexpr int kSchemaVersion = 34;
    static constexpr int kOldestUpgradable = 18;
    // Answered by upgradeSchema when the version cannot be read: the file is
    // left in place for the user to decide about.
    static constexpr int kDamaged = 11;  // SQLITE_CORRUPT
    // Answered by upgradeSchema when a step failed and was rolled back; the
    // version stays at the last step that committed.
    static constexpr int kUpgradeFailed = -3;

    // Bits of upgradeFlags(), one per upgrade step that ran in this run.
    enum UpgradeFlag : uint16_t {
        kUpgradeIcons = 1,
        kUpgradePoiLastUse = 2,
        kUpgradeTraffic = 4,
        kUpgradeCommunityInfo = 8,
        kUpgradeCommunitySettings = 16,
        kUpgradeLastChange = 32,
        kUpgradeItineraryGroup = 64,
        kUpgradeDescription = 128,
        kUpgradeCurrentItinerary = 256,
        kUpgradeExpireDate = 512,
        kUpgradeVoiceAndTemplates = 1024,
        kUpgradeTrafficOff = 2048,
        kUpgradeAdventureMode = 4096,
        kUpgradeStateCode = 8192,
        kUpgradeTogglers = 16384,
    };

    DBManager() = default;
    ~DBManager();
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    // The process-wide manager of the user database (closed until opened).
    static DBManager& instance();

    // sqlite3_mprintf formatting: "%q" doubles quotes of a text put between
    // single quotes, "%Q" adds the quotes (or NULL). Every text from outside
    // the program goes into a statement through one of them.
    static std::string format(const char* format, ...);

    int open(const std::string& path, bool& created);
    int reopen(bool& current);
    int close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    int directQuery(const std::string& statement);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    int query(const std::string& statement, QueryTable& table);

    // Formatted like format(); single-value forms answer -2 without a
    // database or format, and leave 0 / empty unless the answer is exactly
    // one non-empty cell.
    int queryTable(QueryTable& table, const char* format, ...);
    int queryInt(int& out, const char* format, ...);
    int queryString(std::string& out, const char* format, ...);
    // The cell as a decimal number whose fraction may follow "." or ",".
    int queryFloat(float& out, const char* format, ...);

    int count(const char* table, const char* condition, int& out);
    bool tableExists(const char* name);
    int schemaVersion();
    int createInfoTable();
    int insertVersion();
    int upgradeSchema(bool& created, int& version);

    int nowSeconds(int64_t& out, const char* modifier = nullptr);
    bool isPast(int64_t seconds);
    int isoToSeconds(const std::string& dateTime, int64_t& out);
    int timestampToSeconds(const std::string& text, int64_t& out);
    int formatLocalTime(int64_t seconds, std::string& out, const char* strftimeFormat = nullptr);
    int formatTime(std::string& out, const char* strftimeFormat, const std::string& timeText);
    std::string nowDateTime();
    bool todayDate(std::string& out);
    int localTimeText(std::string& out);
    int localClockText(std::string& clock, std::size_t clockSize, const char* modifier, std::string& suffix,
                       std::size_t suffixSize, bool twelveHour);
    int clockText(std::string& out, bool twelveHour);

    // 0 when the database was created in this run (stores add their default rows).
    uint16_t existed() const { return existed_; }
    uint16_t upgradeFlags() const { return upgradeFlags_; }
    uint32_t state() const { return state_; }

private:
    int openFile(const std::string& path, int flags);
    int configure();
    int run(const std::string& statement, QueryTable* table);
    int singleCell(const std::string& statement, std::string& cell);
    int formattedCell(std::string& cell, const char* format, va_list args);
    bool probe(const char* statement);
    int runUpgradeSteps(int version);

    uint32_t state_ = 1;
    sqlite3* db_ = nullptr;
    std::string path_;
    uint16_t existed_ = 1;
    uint16_t upgradeFlags_ = 0;
};

// Twelve-hour form of an hour of the day: hours up to 12 keep their value
// with "AM", 13 to 23 lose 12 with "PM"; any other value gets no suffix.
int twelveHourClock(int hour, const char*& suffix);

}  // namespace korvel
