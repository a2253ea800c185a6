// Date and time answers computed by SQLite on an open database: the current
// time in seconds, conversions between ISO texts and seconds, and local
// clock texts. Every text from outside goes into the statements quoted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel {

class DBManager;

class DatabaseClock {
public:
    explicit DatabaseClock(DBManager& database) : db_(database) {}

    // Seconds since 1970 now, moved by an SQLite modifier such as "+1 day";
    // 0 on failure.
    int nowSeconds(int64_t& out, const char* modifier = nullptr);
    // True when seconds is not 0 and lies before now.
    bool isPast(int64_t seconds);
    int isoToSeconds(const std::string& dateTime, int64_t& out);
    // A text laid out "YYYYMMDD?HH?MM" (at least 15 characters) in seconds;
    // shorter texts give 0 without a query.
    int timestampToSeconds(const std::string& text, int64_t& out);
    int formatLocalTime(int64_t seconds, std::string& out, const char* strftimeFormat = nullptr);
    int formatTime(std::string& out, const char* strftimeFormat, const std::string& timeText);
    std::string nowDateTime();
    // Today as eight digits, year, month, day.
    bool todayDate(std::string& out);
    int localTimeText(std::string& out);
    // The local clock "H:MM" and its "AM"/"PM" suffix, each cut to fit a
    // buffer of the given size (the terminating zero included).
    int localClockText(std::string& clock, std::size_t clockSize, const char* modifier, std::string& suffix,
                       std::size_t suffixSize, bool twelveHour);
    // "HH:MM", or "H:MM AM" with twelveHour; 1 on failure.
    int clockText(std::string& out, bool twelveHour);

private:
    DBManager& db_;
};

// Twelve-hour form of an hour of the day: hours up to 12 keep their value
// with "AM", 13 to 23 lose 12 with "PM"; any other value gets no suffix.
int twelveHourClock(int hour, const char*& suffix);

}  // namespace korvel
