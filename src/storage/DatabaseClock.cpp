/*
 * Answers questions about time by running one-row SELECT statements with SQLite's strftime and
 * datetime on the given database and reading the single cell back. Seconds arrive as text and pass
 * through decimal(), which turns an empty cell into 0. Clock texts start from a local "HH:MM" cell
 * that is split into numbers and, if wanted, put through twelveHourClock().
 */
#include "storage/DatabaseClock.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "storage/DBManager.h"

namespace korvel {

namespace {

int64_t decimal(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// size counts the terminating zero of the caller's buffer: 3 keeps "PM" whole, 2 keeps "P". Size 0
// is handled apart because size - 1 would wrap round and keep the whole text.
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

int DatabaseClock::nowSeconds(int64_t& out, const char* modifier) {
    out = 0;
    std::string cell;
    // The modifier form passes through format(), so its percent sign is doubled; the plain
    // statement goes to SQLite as written.
    int rc = modifier != nullptr
                 ? db_.singleCell(DBManager::format("SELECT strftime('%%s','now','%q');", modifier), cell)
                 : db_.singleCell("SELECT strftime('%s','now');", cell);
    out = decimal(cell);
    return rc;
}

bool DatabaseClock::isPast(int64_t seconds) {
    // A failed query leaves now at 0, so no positive time counts as past then.
    int64_t now = 0;
    nowSeconds(now);
    return seconds != 0 && seconds < now;
}

int DatabaseClock::isoToSeconds(const std::string& dateTime, int64_t& out) {
    std::string cell;
    int rc = db_.singleCell(DBManager::format("SELECT strftime('%%s','%q')", dateTime.c_str()), cell);
    out = decimal(cell);
    return rc;
}

int DatabaseClock::timestampToSeconds(const std::string& text, int64_t& out) {
    out = 0;
    if (text.size() < 15) {
        return 0;
    }
    // Characters 8 and 11 are separators and are skipped: "20240315 08:45:00" becomes
    // "2024-03-15T08:45", read as UTC with its seconds dropped.
    std::string iso = text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + "T" + text.substr(9, 2) +
                      ":" + text.substr(12, 2);
    return isoToSeconds(iso, out);
}

int DatabaseClock::formatLocalTime(int64_t seconds, std::string& out, const char* strftimeFormat) {
    // The inner datetime() gives a UTC text, which 'localtime' then shifts. The caller's format is
    // an argument here, so its percent signs need no doubling.
    return db_.singleCell(
        DBManager::format("SELECT strftime('%q', datetime('%lld', 'unixepoch'), 'localtime');",
                          strftimeFormat != nullptr ? strftimeFormat : "%Y-%m-%d", (long long)seconds),
        out);
}

int DatabaseClock::formatTime(std::string& out, const char* strftimeFormat, const std::string& timeText) {
    if (strftimeFormat == nullptr) {
        out.clear();
        return 1;
    }
    return db_.singleCell(
        DBManager::format("SELECT strftime('%q','%q','localtime');", strftimeFormat, timeText.c_str()), out);
}

std::string DatabaseClock::nowDateTime() {
    std::string cell;
    db_.singleCell("SELECT datetime('now');", cell);
    return cell;
}

bool DatabaseClock::todayDate(std::string& out) {
    return db_.singleCell("SELECT strftime('%Y%m%d', 'now');", out) == SQLITE_OK && !out.empty();
}

int DatabaseClock::localTimeText(std::string& out) {
    return db_.singleCell("SELECT strftime('%H:%M','now','localtime');", out);
}

int DatabaseClock::localClockText(std::string& clock, std::size_t clockSize, const char* modifier, std::string& suffix,
                                  std::size_t suffixSize, bool twelveHour) {
    clock.clear();
    suffix.clear();
    std::string cell;
    int rc =
        modifier != nullptr
            ? db_.singleCell(DBManager::format("SELECT strftime('%%H:%%M','now','localtime','%q');", modifier), cell)
            : localTimeText(cell);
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
    // The hour loses its leading zero: "09:05" gives "9:05", and "21:07" with twelveHour gives
    // "9:07" with the suffix "PM".
    std::snprintf(text, sizeof text, "%d:%02d", hour, minute);
    clock = cut(text, clockSize);
    suffix = cut(ampm, suffixSize);
    return SQLITE_OK;
}

int DatabaseClock::clockText(std::string& out, bool twelveHour) {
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

}  // namespace korvel
