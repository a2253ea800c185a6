/*
 * Checks that demo scripts are parsed and replayed as posted events in the right order, time and
 * place. The player works through a script on its own thread while the test thread waits and
 * inspects what was posted. A recording poster stands in for the event queue and a fake screen
 * source for the dialogs; comparing their counts of posted and taken events shows whether the
 * player read the screen too early. A test writes a script, calls playFile() and waits for the
 * closing stop event before it checks the full list.
 */
#include "navigation/gpslog/DemoPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/events/AppEvents.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;

// Field a is the record's type. b and c are x and y for a pointer, key code and value for a key,
// first and second for a command; a stop event leaves all three at 0.
struct Posted {
    int code;
    int32_t a, b, c;
    Clock::time_point at;
};

class RecordingPoster : public AppEventPoster {
public:
    RecordingPoster() : AppEventPoster(nullptr) {}
    // Called on the player's thread, hence the mutex around the list. For the replay and command
    // codes param is a heap record that the receiver owns, so each branch adopts it in a
    // unique_ptr.
    int notify(int code, intptr_t param) override {
        Posted event{code, 0, 0, 0, Clock::now()};
        if (code == kEventReplayPointer || code == kEventReplayKey) {
            // Both records are three int32 fields.
            std::unique_ptr<ReplayKeyRecord> record(reinterpret_cast<ReplayKeyRecord*>(param));
            event.a = record->type;
            event.b = record->keyCode;
            event.c = record->value;
            if (code == kEventReplayPointer) {
                // release() moves ownership to the record's true type, so it is freed once and as
                // what it is.
                std::unique_ptr<ReplayPointerRecord> pointer(reinterpret_cast<ReplayPointerRecord*>(record.release()));
                event = {code, pointer->type, pointer->x, pointer->y, event.at};
            }
        } else if (code == kEventDemoCommand) {
            std::unique_ptr<DemoCommandRecord> record(reinterpret_cast<DemoCommandRecord*>(param));
            event.a = record->type;
            event.b = static_cast<int32_t>(record->first);
            event.c = static_cast<int32_t>(record->second);
        }
        std::lock_guard guard(mutex_);
        events_.push_back(event);
        // Counted after the event is stored, so a test that sees the count rise also finds the
        // event. The stop event is left out of the count.
        if (code != kEventDemoStop) {
            ++records;
        }
        return 1;
    }
    std::vector<Posted> events() {
        std::lock_guard guard(mutex_);
        return events_;
    }
    std::atomic<uint32_t> records{0};

private:
    std::mutex mutex_;
    std::vector<Posted> events_;
};

// The user-interface thread as the player sees it: it takes every posted
// event at once, unless a test holds it at `taken`. A screen read while
// posted events wait to be taken is noted.
class FakeScreens : public DemoScreens {
public:
    explicit FakeScreens(RecordingPoster& poster) : poster_(poster) {}
    int32_t topDialogId() override {
        noteRead();
        return dialog;
    }
    Origin pointerOrigin() override {
        noteRead();
        return origin;
    }
    // Unless held, this returns the posted count itself, so no event looks pending.
    uint32_t eventsTaken() override { return held ? taken.load() : poster_.records.load(); }
    // Atomic because a test changes it while the player's thread polls it. origin is plain and
    // must be left alone during playback.
    std::atomic<int32_t> dialog{7};
    Origin origin{120, 160, false, 480, 640};  // the centre of a 240 x 320 dialog on a 480 x 640 screen
    std::atomic<bool> held{false};
    std::atomic<uint32_t> taken{0};
    std::atomic<bool> readBeforeTaken{false};

private:
    void noteRead() {
        if (eventsTaken() < poster_.records) {
            readBeforeTaken = true;
        }
    }
    RecordingPoster& poster_;
};

class DemoPlayerTest : public ::testing::Test {
protected:
    bool waitIdle(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            // Idle alone does not show that the stop event has arrived, so both are required. The
            // emptiness check must come before back(), which is undefined on an empty list.
            if (player_.state() == DemoPlayer::kIdle && !poster_.events().empty() &&
                poster_.events().back().code == kEventDemoStop) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    test::TempDir dir_;
    RecordingPoster poster_;
    FakeScreens screens_{poster_};
    // Declared last, so the player is destroyed first, while the poster and screens it points to
    // still exist.
    DemoPlayer player_{dir_.path().string(), &poster_, &screens_};
};

TEST_F(DemoPlayerTest, APointerPressOnADialogIsPostedFromItsCentreAfterItsDelay) {
    // The fields are a delay in milliseconds, a type and two values, here an offset from the
    // origin (120, 160): 120 + 120 = 240 and 80 + 160 = 240.
    dir_.write("demo.txt", "00000000001000,00000000000004,00000000000120,00000000000080// press\r\n");
    const auto begin = Clock::now();
    ASSERT_TRUE(player_.playFile("demo.txt"));
    ASSERT_TRUE(waitIdle());
    const std::vector<Posted> events = poster_.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, kEventReplayPointer);
    EXPECT_EQ(events[0].a, 4);
    EXPECT_EQ(events[0].b, 240);
    EXPECT_EQ(events[0].c, 240);
    EXPECT_GE(events[0].at - begin, std::chrono::milliseconds(1000));
    EXPECT_EQ(events[1].code, kEventDemoStop);
}

// A replayed position counts from the origin (halved on a stretched map)
// and is held to the screen, however far off it a script puts it.
TEST(DemoPlayerPointer, PositionsAreHeldToTheScreen) {
    struct Case {
        int32_t first, second;
        bool halve;
        int32_t x, y;
    };
    // With the origin at (400, 216), -200 gives 200, or 300 when halved to -100; 118 halves to 59
    // and gives 275. The extreme values could overflow 32 bits when added to the origin, yet must
    // end on the screen's edges.
    const Case cases[] = {
        {-200, 117, false, 200, 333},
        {-200, 118, true, 300, 275},
        {2147483647, -2147483648, false, 799, 0},
        {-2147483648, 2147483647, true, 0, 479},
    };
    for (const Case& c : cases) {
        const DemoScreens::Origin origin{400, 216, c.halve, 800, 480};
        const ReplayPointerRecord pointer = DemoPlayer::replayedPointer({0, 4, c.first, c.second}, origin);
        EXPECT_EQ(pointer.type, 4);
        EXPECT_EQ(pointer.x, c.x) << c.first;
        EXPECT_EQ(pointer.y, c.y) << c.second;
    }
}

TEST_F(DemoPlayerTest, LinesAreParsedWithRangeChecks) {
    struct Case {
        const char* line;
        bool ok;
        DemoEvent event;
    };
    // Fields may be shorter than 14 characters but not longer, so 13 written with 15 digits is
    // refused. So are a value beyond 32 bits, a negative delay, a wrong separator and a line
    // without the slashes.
    const Case cases[] = {
        {"00000000000010,00000000000001,00000000000013,-0000000000001//key", true, {10, 1, 13, -1}},
        {"0,-5,3,4//", true, {0, -5, 3, 4}},
        {"00000000000000,00000000000001,00000000000013,00000000000001", false, {}},
        {"00000000000000,00000000000001,99999999999999,00000000000001//", false, {}},
        {"00000000000000,00000000000001,000000000000013,00000000000001//", false, {}},
        {"-0000000000001,00000000000001,00000000000013,00000000000001//", false, {}},
        {"00000000000000;00000000000001,00000000000013,00000000000001//", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DemoEvent event;
        ASSERT_EQ(DemoPlayer::parseLine(c.line, event), c.ok);
        if (c.ok) {
            EXPECT_EQ(event.delay, c.event.delay);
            EXPECT_EQ(event.type, c.event.type);
            EXPECT_EQ(event.first, c.event.first);
            EXPECT_EQ(event.second, c.event.second);
        }
    }
}

// Lines of every length up to the longest cross the 2048-byte refills; the
// last two lines, the final one without a line end, still play.
TEST_F(DemoPlayerTest, LongScriptsPlayEveryLineAcrossRefills) {
    // Each number is padded to 14 digits, and the trailing text grows by 3 characters a line up to
    // 177. That makes about 9000 bytes, enough for several refills, with both kinds of line end
    // mixed.
    std::string script;
    const int lines = 60;
    for (int i = 0; i < lines; ++i) {
        script += "00000000000000,00000000000001," + std::string(14 - std::to_string(i).size(), '0') +
                  std::to_string(i) + ",00000000000000//" + std::string(static_cast<size_t>(i * 3 % 190), 'x');
        if (i + 1 < lines) {
            script += i % 2 ? "\r\n" : "\n";
        }
    }
    dir_.write("long.txt", script);
    ASSERT_TRUE(player_.playFile("long.txt"));
    ASSERT_TRUE(waitIdle());
    const std::vector<Posted> events = poster_.events();
    ASSERT_EQ(events.size(), static_cast<size_t>(lines + 1));
    for (int i = 0; i < lines; ++i) {
        EXPECT_EQ(events[static_cast<size_t>(i)].code, kEventReplayKey);
        EXPECT_EQ(events[static_cast<size_t>(i)].b, i);
    }
}

TEST_F(DemoPlayerTest, CommandsKeysWaitsAndTheEndOfTheScript) {
    dir_.write("mixed.txt",
               "0,-4,3,5//command\n"
               "0,0,0,0//no wait\n"
               "0,0,9,0//wait for dialog 9\n"
               "0,2,65,-3//key\n"
               "0,-11,0,0//end\n"
               "0,1,66,0//never\n");
    ASSERT_TRUE(player_.playFile("mixed.txt"));
    // Dialog 7 is on top, so the script stops at its third line; the second line, naming dialog 0,
    // did not hold it.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_EQ(poster_.events().size(), 1u);  // waiting for dialog 9
    screens_.dialog = 9;
    ASSERT_TRUE(waitIdle());
    const std::vector<Posted> events = poster_.events();
    // The command, the key and the stop event: type -11 ended the script before its last line.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, kEventDemoCommand);
    EXPECT_EQ(events[0].a, -4);
    EXPECT_EQ(events[0].b, 3);
    EXPECT_EQ(events[0].c, 5);
    EXPECT_EQ(events[1].code, kEventReplayKey);
    EXPECT_EQ(events[1].b, 65);
    // The script's -3 arrives as -1.
    EXPECT_EQ(events[1].c, -1);
}

// A wait for a dialog and a tap's origin read the screen that the events
// posted before them left, not the one those events are about to close.
TEST_F(DemoPlayerTest, TheScreenIsReadOnlyOnceThePostedEventsWereTaken) {
    dir_.write("taken.txt",
               "0,2,13,-1//key press\n"
               "0,0,7,0//wait for dialog 7\n"
               "0,4,0,0//press\n");
    screens_.held = true;
    ASSERT_TRUE(player_.playFile("taken.txt"));
    // Takes the events one at a time. The dialog wait posts nothing, so two counts cover three
    // lines. Dialog 7 is already on top, so it is the count that must hold the player back.
    for (uint32_t expected = 1; expected <= 2; ++expected) {
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (poster_.records < expected && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(poster_.records, expected) << "the player did not post its event " << expected;
        screens_.taken = expected;
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(screens_.readBeforeTaken);
}

TEST_F(DemoPlayerTest, StopDuringALongDelayReturnsWithoutDispatching) {
    dir_.write("slow.txt", "00000000010000,00000000000001,00000000000013,00000000000000//\n");
    ASSERT_TRUE(player_.playFile("slow.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto begin = Clock::now();
    // Returns false when it interrupts a running script and true once the player is idle. The
    // 10-second delay has to be cut short, not waited out.
    EXPECT_FALSE(player_.stopPlaying());
    EXPECT_LE(Clock::now() - begin, std::chrono::milliseconds(800));
    ASSERT_TRUE(waitIdle(std::chrono::seconds(2)));
    ASSERT_EQ(poster_.events().size(), 1u);
    EXPECT_EQ(poster_.events()[0].code, kEventDemoStop);
    EXPECT_TRUE(player_.stopPlaying());
}

TEST_F(DemoPlayerTest, ScriptsOutsideTheDataFolderOrMissingDoNotPlay) {
    EXPECT_FALSE(player_.playFile("missing.txt"));
    EXPECT_FALSE(player_.playFile("../demo.txt"));
    EXPECT_EQ(player_.state(), DemoPlayer::kIdle);
}

}  // namespace
}  // namespace korvel
