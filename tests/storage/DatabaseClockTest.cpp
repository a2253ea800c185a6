/*
 * Checks DatabaseClock, which is built on an open DBManager, against one fixed moment: 1235910600
 * seconds, or 2009-03-01 12:30 in UTC. Text is turned into seconds and seconds into text. The
 * current time differs with each run, so it is checked only by differences and text lengths.
 */
#include "storage/DatabaseClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "storage/DBManager.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

TEST(DatabaseClockTest, DateAndTimeAnswers) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("db"), created), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE info (a);"), 0);
    DatabaseClock clock(db);
    // Local times below must match the UTC seconds, and tzset makes the C library take up the new
    // zone.
    setenv("TZ", "UTC", 1);
    tzset();

    int64_t seconds = 1;
    EXPECT_EQ(clock.timestampToSeconds("20090301T1200", seconds), 0);  // 13 characters: no query
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(clock.timestampToSeconds("20090301T12:30:00", seconds), 0);
    EXPECT_EQ(seconds, 1235910600);
    EXPECT_EQ(clock.isoToSeconds("2009-03-01T12:30", seconds), 0);
    EXPECT_EQ(seconds, 1235910600);
    // Text that is no date still answers 0 with seconds set to 0, and the table check shows that
    // its SQL was not run.
    EXPECT_EQ(clock.isoToSeconds("2009-03-01'); DROP TABLE info; --", seconds), 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(db.tableExists("info"));

    std::string text;
    EXPECT_EQ(clock.formatLocalTime(1235910600, text), 0);
    EXPECT_EQ(text, "2009-03-01");
    EXPECT_EQ(clock.formatLocalTime(1235910600, text, "%H:%M"), 0);
    EXPECT_EQ(text, "12:30");
    EXPECT_EQ(clock.formatTime(text, "%d.%m.%Y", "2009-03-01 12:30:00"), 0);
    EXPECT_EQ(text, "01.03.2009");

    EXPECT_TRUE(clock.isPast(1235910600));
    // 0 is what a failed conversion leaves, so it does not count as a past moment.
    EXPECT_FALSE(clock.isPast(0));
    int64_t now = 0;
    int64_t tomorrow = 0;
    clock.nowSeconds(now);
    clock.nowSeconds(tomorrow, "+1 day");
    // The two clock reads may fall in different seconds, hence the tolerance of 2.
    EXPECT_NEAR(tomorrow - now, 86400, 2);
    EXPECT_FALSE(clock.isPast(tomorrow));

    ASSERT_TRUE(clock.todayDate(text));
    EXPECT_EQ(text.size(), 8u);
    EXPECT_EQ(clock.nowDateTime().size(), 19u);

    std::string hours;
    std::string suffix;
    ASSERT_EQ(clock.localClockText(hours, 4, nullptr, suffix, 2, true), 0);
    EXPECT_LE(hours.size(), 3u);
    EXPECT_EQ(suffix.size(), 1u);  // "A" or "P", cut to the size
    ASSERT_EQ(clock.clockText(text, false), 0);
    EXPECT_EQ(text.size(), 5u);

    struct Case {
        int hour;
        int shown;
        const char* suffix;
    };
    for (const Case& c : {Case{12, 12, "AM"}, Case{0, 0, "AM"}, Case{13, 1, "PM"}, Case{23, 11, "PM"}}) {
        const char* s = nullptr;
        EXPECT_EQ(twelveHourClock(c.hour, s), c.shown) << c.hour;
        EXPECT_STREQ(s, c.suffix) << c.hour;
    }
}

}  // namespace
}  // namespace korvel
