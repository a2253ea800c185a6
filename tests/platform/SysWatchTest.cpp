/*
 * Drives a watch that looks for a card's folder and posts what it finds to a message loop. A
 * resume signal starts a round, each poll() is one look, and the round ends with the watch
 * suspended when the card is confirmed or the wait times out. The shared flag cardPresent holds
 * what the program believes; the watch compares the folder with it and reports an insertion or a
 * removal only when they differ. Most tests call poll() themselves for exact counts, and the last
 * two run the real thread.
 */
#include "platform/SysWatch.h"

#include "support/TempDir.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace korvel::platform {
namespace {

using test::PostedMessage;

// A card folder below a temporary root, the watch on it, and the messages
// it posted. The tests take the thread's steps themselves: each poll() is
// one second of the watch.
class SysWatchTest : public ::testing::Test {
protected:
    // The watch works with the fixture's own loop and flag, so it is declared after both. Tests
    // change cardPresent later and the watch must see the new value.
    SysWatchTest() : watch(&loop, cardPresent) {
        std::filesystem::create_directories(folder());
        watch.setWatchedPath(folder());
        // Starts a round, so each test begins with an active watch; those that need an idle one
        // call onSuspendSignal first.
        watch.onResumeSignal();
    }

    std::string folder() const { return dir.path().string() + "/card/Korvel"; }
    // Renaming the parent makes the watched folder vanish in a single step, with its contents kept
    // for the way back.
    void takeCardAway() const { std::filesystem::rename(dir.path() / "card", dir.path() / "away"); }
    void bringCardBack() const { std::filesystem::rename(dir.path() / "away", dir.path() / "card"); }

    // Takes the waiting messages without blocking. They leave the loop, so the next call gives
    // only what was posted since.
    std::vector<PostedMessage> taken() {
        std::vector<PostedMessage> all;
        PostedMessage message;
        while (loop.next(message, 0)) {
            all.push_back(message);
        }
        return all;
    }

    test::TempDir dir;
    test::TestMessageLoop loop;
    // Atomic because the watch's thread and the test both use it in the thread tests.
    std::atomic<bool> cardPresent{true};
    SysWatch watch;
};

TEST_F(SysWatchTest, WatchedPathGetsOneLeadingBackslashAndALimit) {
    EXPECT_EQ(watch.watchedPath(), "\\" + folder());
    EXPECT_TRUE(watch.setWatchedPath("\\already"));
    EXPECT_EQ(watch.watchedPath(), "\\already");
    EXPECT_FALSE(watch.setWatchedPath(std::string(255, 'a')));
    // The leading backslash is dropped before the folder is looked up. A lone backslash leaves no
    // path at all and is not found.
    EXPECT_TRUE(SysWatch::pathFound("\\" + folder()));
    EXPECT_FALSE(SysWatch::pathFound("\\"));
}

TEST_F(SysWatchTest, CardPresentEndsTheRoundOnTheThirdPoll) {
    struct Case {
        bool cardPresent;
        size_t messages;
    };
    // The folder exists in both cases. With the flag already true there is nothing to tell; with
    // false the card is news and one message follows.
    for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
        cardPresent = c.cardPresent;
        // The previous case left the watch suspended, so every case needs a new round.
        watch.onResumeSignal();
        watch.poll();
        watch.poll();
        EXPECT_FALSE(watch.isSuspended());
        EXPECT_TRUE(taken().empty());
        watch.poll();
        EXPECT_TRUE(watch.isSuspended());
        const std::vector<PostedMessage> posted = taken();
        ASSERT_EQ(posted.size(), c.messages) << "card present " << c.cardPresent;
        if (c.messages == 1) {
            EXPECT_EQ(posted[0].message, kCardStateMessage);
            EXPECT_EQ(posted[0].wParam, kCardInserted);
        }
    }
}

TEST_F(SysWatchTest, MissingCardCountsDownThenTimesOutOnThe31stPoll) {
    takeCardAway();
    std::vector<uintptr_t> progress;
    for (int poll = 1; poll <= 30; ++poll) {
        watch.poll();
        for (const PostedMessage& message : taken()) {
            if (message.message == kCardWaitProgressMessage) {
                progress.push_back(message.wParam);
            } else {
                // The removal of a card believed present, on the third poll only.
                EXPECT_EQ(poll, 3);
                EXPECT_EQ(message.message, kCardStateMessage);
                EXPECT_EQ(message.wParam, kCardRemoved);
            }
        }
        cardPresent = false;
    }
    ASSERT_EQ(progress.size(), 30u);
    // The values fit 100 minus 100 x n / 30 in whole numbers for poll n: 100 - 3 = 97, 100 - 6 =
    // 94, 100 - 10 = 90, and 0 for n = 30.
    EXPECT_EQ(progress[0], 97u);
    EXPECT_EQ(progress[1], 94u);
    EXPECT_EQ(progress[2], 90u);
    EXPECT_EQ(progress[29], 0u);
    EXPECT_FALSE(watch.isSuspended());
    watch.poll();
    const std::vector<PostedMessage> end = taken();
    // Progress 0 is posted a second time, ahead of the timeout, and only this poll ends the round.
    ASSERT_EQ(end.size(), 2u);
    EXPECT_EQ(end[0].message, kCardWaitProgressMessage);
    EXPECT_EQ(end[0].wParam, 0u);
    EXPECT_EQ(end[1].message, kCardWaitTimeoutMessage);
    EXPECT_TRUE(watch.isSuspended());
}

TEST_F(SysWatchTest, NoRemovalMessageForACardAlreadyGone) {
    takeCardAway();
    cardPresent = false;
    for (int poll = 0; poll < 5; ++poll) {
        watch.poll();
    }
    for (const PostedMessage& message : taken()) {
        EXPECT_EQ(message.message, kCardWaitProgressMessage);
    }
}

TEST_F(SysWatchTest, PollsWhileTheDeviceIsOffDoNotCount) {
    uint32_t state = 0;
    // The function reads state by reference, so assigning to it later switches the device on for
    // the watch.
    watch.setPowerState([&state] { return state; });
    takeCardAway();
    // Forty polls would be enough for the timeout on the 31st if they counted.
    for (int poll = 0; poll < 40; ++poll) {
        watch.poll();
    }
    EXPECT_EQ(watch.pollCount(), 0);
    EXPECT_TRUE(taken().empty());
    state = kPowerStateIdle;
    watch.poll();
    EXPECT_EQ(watch.pollCount(), 1);
}

TEST_F(SysWatchTest, ReturnAfterRemovalIsReportedOnce) {
    takeCardAway();
    cardPresent = false;
    watch.poll();
    bringCardBack();
    // The count of finds starts when the folder is back: two polls are not enough, and the third
    // ends the round.
    watch.poll();
    watch.poll();
    EXPECT_FALSE(watch.isSuspended());
    watch.poll();
    std::vector<PostedMessage> posted = taken();
    // The first message is the progress posted by the one poll without the card; the second is its
    // return.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].message, kCardStateMessage);
    EXPECT_EQ(posted[1].wParam, kCardInserted);
    EXPECT_TRUE(watch.isSuspended());
}

TEST_F(SysWatchTest, OneTimeWaitNeedsElevenSuccesses) {
    // The folder is there from the start, yet the first kOnceSuccesses checks answer false and
    // only the next one true. Unlike a round of polls, this wait posts the insertion although
    // cardPresent is true.
    for (int check = 1; check <= SysWatch::kOnceSuccesses; ++check) {
        EXPECT_FALSE(watch.waitOnceStep()) << check;
    }
    EXPECT_TRUE(watch.waitOnceStep());
    const std::vector<PostedMessage> posted = taken();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, kCardInserted);
}

// The thread itself: a resume starts a round that reports the removal;
// renaming the card back wakes the idle watch through the file system.
TEST_F(SysWatchTest, ThreadFollowsTheCardAwayAndBack) {
    // Ends the round begun by the fixture, so that the thread starts idle.
    watch.onSuspendSignal();
    watch.setIntervals(5, 5);
    ASSERT_TRUE(watch.createThread());
    // The idle thread lays its file-system watches before it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    takeCardAway();
    PostedMessage message;
    bool removed = false;
    // Progress messages may come in between and are passed over. If nothing arrives within the
    // time given to next, the loop ends and the check below fails.
    while (!removed && loop.next(message, 5000)) {
        removed = message.message == kCardStateMessage && message.wParam == kCardRemoved;
    }
    ASSERT_TRUE(removed);
    // Has to come before the card returns: with the flag still true, finding the folder would be
    // no news and no insertion would be posted.
    cardPresent = false;
    bringCardBack();
    bool inserted = false;
    while (!inserted && loop.next(message, 5000)) {
        inserted = message.message == kCardStateMessage && message.wParam == kCardInserted;
    }
    EXPECT_TRUE(inserted);
    watch.stopThread();
    EXPECT_FALSE(watch.hasThread());
}

TEST_F(SysWatchTest, ResumeWhileActiveDoesNothingAndStopEndsAnIdleThread) {
    watch.onSuspendSignal();
    ASSERT_TRUE(watch.createThread());
    // Asking again while the thread exists is not an error.
    EXPECT_TRUE(watch.createThread());
    // The idle thread is waiting at this point, so stop has to wake it before it can end.
    watch.stop();
    EXPECT_FALSE(watch.hasThread());
}

}  // namespace
}  // namespace korvel::platform
