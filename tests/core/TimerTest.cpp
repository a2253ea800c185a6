/*
 * Checks timers mostly without real time: the fixture moves a FakeClock and calls tick() itself,
 * so callbacks run on the test thread at known moments. Each Probe writes its name into the shared
 * CallLog, and takeCalls() empties that log so that every check sees the calls since the last one.
 * The WindowTimer tests use the real clock instead, to show when the timer thread posts a tick
 * message. The rest covers TimerSlot, ActionTimer and Stopwatch, which are built on the same timer
 * or clock.
 */
#include "core/threading/ActionTimer.h"
#include "core/threading/Stopwatch.h"
#include "core/threading/TimerSlot.h"
#include "core/threading/WindowTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

// Records the calls of timer callbacks in order.
struct CallLog {
    std::vector<std::string> calls;
};

struct Probe {
    CallLog* log;
    std::string name;
    test::FakeClock* clock = nullptr;
    int64_t slowByMs = 0;  // a slow callback moves the clock on
};

void recordCall(uint32_t /*id*/, void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    probe->log->calls.push_back(probe->name);
    if (probe->clock != nullptr) {
        probe->clock->advance(probe->slowByMs);
    }
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TimerSlot and ActionTimer are not handed a timer, so they depend on this global one.
        // TearDown() clears it before the timer member is destroyed.
        setAppTimer(&timer);
        timer.start();
    }
    void TearDown() override { setAppTimer(nullptr); }

    // A tick of the user-interface thread after `ms` on the fake clock.
    void tickAfter(int64_t ms) {
        clock.advance(ms);
        timer.tick();
    }
    std::vector<std::string> takeCalls() {
        std::vector<std::string> calls;
        calls.swap(log.calls);
        return calls;
    }

    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
    CallLog log;
};

TEST_F(TimerTest, EqualDueTimesFireInTheOrderAdded) {
    Probe late{&log, "late"}, first{&log, "first"}, second{&log, "second"};
    timer.addTimer(300, kTimerRepeat, recordCall, &late);
    timer.addTimer(100, kTimerRepeat, recordCall, &first);
    timer.addTimer(100, 0, recordCall, &second);
    tickAfter(100);  // due, but not yet strictly before the counter
    EXPECT_TRUE(takeCalls().empty());
    tickAfter(1);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"first", "second"}));
    // The clock now stands at 351. "first" was rearmed for 201 and "late" is due at 300, so they
    // fire in order of due time; "second" was a one-shot and is gone.
    tickAfter(250);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"first", "late"}));
}

TEST_F(TimerTest, LateRepeatingTimerIsNextDueOneIntervalAfterTheTick) {
    Probe probe{&log, "t"};
    timer.addTimer(250, kTimerRepeat, recordCall, &probe);
    // Due at 250 but served at 350, the timer is next due at 350 + 250 = 600. Counting from the
    // missed due time would give 500 and fail the next check.
    tickAfter(350);  // found 100 ms late
    EXPECT_EQ(takeCalls().size(), 1u);
    tickAfter(250);  // due exactly now: not yet
    EXPECT_TRUE(takeCalls().empty());
    tickAfter(1);
    EXPECT_EQ(takeCalls().size(), 1u);
}

TEST_F(TimerTest, OneShotIsFreedAfterItsCallbackAndCancellingItLaterIsHarmless) {
    Probe probe{&log, "once"};
    const uint32_t id = timer.addTimer(50, 0, recordCall, &probe);
    EXPECT_NE(id, 0u);
    tickAfter(51);
    tickAfter(100);
    EXPECT_EQ(takeCalls().size(), 1u);
    cancelTimers(&timer, id);
    cancelTimers(&timer, 0);
    const uint32_t next = timer.addTimer(10, 0, recordCall, &probe);
    // The freed id is not handed out again, so a stale id cannot cancel a newer timer.
    EXPECT_GT(next, id);
    cancelTimers(&timer, next);
    tickAfter(100);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(TimerTest, ClockJumpsRestartEveryTimerFromTheTick) {
    Probe a{&log, "a"}, b{&log, "b"};
    timer.addTimer(1000, kTimerRepeat, recordCall, &a);
    timer.addTimer(3000, 0, recordCall, &b);
    for (const int64_t jump : {20000, -40000}) {
        // A jump either way fires nothing and restarts the intervals at this tick. Measured from
        // the last jump, "a" fires at 1001 and is next due at 2001, while "b" is due at 3000; the
        // tick at 3001 therefore runs both, in that order.
        tickAfter(jump);
        EXPECT_TRUE(takeCalls().empty()) << jump;
        tickAfter(1000);
        EXPECT_TRUE(takeCalls().empty()) << jump;
        tickAfter(1);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"a"}) << jump;
    }
    tickAfter(2000);  // the one-shot runs its full 3 s after the last jump
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"a", "b"}));
    tickAfter(9000);  // small moves are no jump
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"a"});
}

TEST_F(TimerTest, ZeroIntervalOrSlowCallbacksRunOncePerTick) {
    Probe zero{&log, "zero"};
    Probe slow{&log, "slow", &clock, 50};  // takes longer than its 5 ms period
    timer.addTimer(0, kTimerRepeat, recordCall, &zero);
    timer.addTimer(5, kTimerRepeat, recordCall, &slow);
    for (int i = 0; i < 3; ++i) {
        tickAfter(10);
        // Both timers are due again as soon as they have run: one has no interval, and the other's
        // callback moves the clock 50 ms past its 5 ms period. A tick that served timers until
        // none was due would not end.
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"zero", "slow"}));
    }
}

struct SelfCanceller {
    TimerThread* timer;
    CallLog* log;
    uint32_t followUp = 0;
    Probe probe{nullptr, "follow-up"};
};

void cancelSelfAndArmAnother(uint32_t id, void* argument) {
    auto* self = static_cast<SelfCanceller*>(argument);
    self->log->calls.push_back("self");
    cancelTimers(self->timer, id);
    self->probe.log = self->log;
    self->followUp = self->timer->addTimer(20, 0, recordCall, &self->probe);
}

TEST_F(TimerTest, CallbackMayCancelItselfAndArmOthers) {
    SelfCanceller canceller{&timer, &log};
    Probe other{&log, "other"};
    timer.addTimer(10, kTimerRepeat, cancelSelfAndArmAnother, &canceller);
    timer.addTimer(10, kTimerRepeat, recordCall, &other);
    tickAfter(11);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"self", "other"}));
    // At 32 on the clock, "other" was due at 21 and the follow-up, armed for 20 ms at the tick at
    // 11, at 31. The cancelled timer stays silent.
    tickAfter(21);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"other", "follow-up"}));
}

TEST_F(TimerTest, TickShortensTheNextWaitToTheEarliestTimer) {
    EXPECT_EQ(timer.waitTime(), (TimeValue{0, 500000}));
    Probe probe{&log, "t"};
    timer.addTimer(20, 0, recordCall, &probe);
    timer.tick();
    // The wait is in seconds and microseconds, so the 20 ms timer gives 20000, down from the idle
    // 500000.
    EXPECT_EQ(timer.waitTime(), (TimeValue{0, 20000}));
    tickAfter(30);  // fired and gone: back to half a second
    EXPECT_EQ(timer.waitTime(), (TimeValue{0, 500000}));
}

TEST(WindowTimer, AddingATimerEndsTheHalfSecondWaitWithATick) {
    test::TestMessageLoop loop;
    WindowTimer timer(&loop);
    EXPECT_STREQ(timer.name(), "Timer");
    EXPECT_EQ(timer.platformPriority(), 4);
    timer.start();
    // Gives the thread time to enter its half-second wait. About 470 ms of it then remain, so a
    // message within 300 ms proves that addTimer() cut it short.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto before = std::chrono::steady_clock::now();
    CallLog log;
    Probe probe{&log, "t"};
    timer.addTimer(20, 0, recordCall, &probe);
    test::PostedMessage message;
    ASSERT_TRUE(loop.next(message, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
    EXPECT_EQ(message.message, platform::kTimerTickMessage);
    // Ticks go on until the timer has run; at most one is on its way.
    for (;;) {
        // The message just taken must be the sole one: no further tick may be queued until tick()
        // has handled the last.
        EXPECT_EQ(loop.pending(), 0u);
        timer.tick();
        if (!log.calls.empty()) {
            break;
        }
        ASSERT_TRUE(loop.next(message, 2000));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(450));
}

TEST(WindowTimer, SuspendEndsTheWaitWithoutATickAndResumePostsOne) {
    test::TestMessageLoop loop;
    WindowTimer timer(&loop);
    timer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    timer.suspend();
    test::PostedMessage message;
    // Waiting 700 ms outlasts the half-second wait, so a suspended thread that still ran its wait
    // to the end would be caught here.
    EXPECT_FALSE(loop.next(message, 700));
    timer.resume();
    ASSERT_TRUE(loop.next(message, 2000));
    EXPECT_EQ(message.message, platform::kTimerTickMessage);
}

TEST_F(TimerTest, SlotOwnsOneTimerAtATime) {
    Probe probe{&log, "slot"};
    {
        TimerSlot slot;
        const uint32_t first = slot.restart(100, recordCall, &probe);
        const uint32_t second = slot.restartOnce(100, recordCall, &probe);
        EXPECT_NE(first, second);
        EXPECT_EQ(slot.id(), second);
        tickAfter(101);
        EXPECT_EQ(takeCalls().size(), 1u);  // the first was cancelled
        slot.restart(100, recordCall, &probe);
    }  // the slot's end cancels its timer
    tickAfter(500);
    EXPECT_TRUE(takeCalls().empty());

    setAppTimer(nullptr);
    TimerSlot orphan;
    // Without an application timer no timer is made; the id is 0, and cancelling that does no
    // harm.
    EXPECT_EQ(orphan.restart(100, recordCall, &probe), 0u);
    orphan.cancel();
}

class RecordingTarget : public ActionTarget {
public:
    void onEvent(intptr_t a, intptr_t b) override { events.push_back({a, b}); }
    void commit() override { ++commits; }
    std::vector<std::pair<intptr_t, intptr_t>> events;
    int commits = 0;
};

class CountingAction : public ActionTimer {
public:
    explicit CountingAction(ActionTarget* target) : ActionTimer(target) {}
    void disable() { disabled_ = true; }
    void handleEvent(intptr_t a, intptr_t b) override {
        // trigger() forwards the event and returns true when the action is due, so the count rises
        // at that moment alone.
        if (trigger(a, b)) {
            ++actions;
        }
    }
    int actions = 0;
};

TEST_F(TimerTest, ActionTimerForwardsEveryEventAndActsOncePeriodAfterTheFirst) {
    RecordingTarget target;
    CountingAction action(&target);
    for (int i = 0; i < 10; ++i) {
        action.handleEvent(i, 0);
        clock.advance(50);
    }
    EXPECT_EQ(target.events.size(), 10u);
    EXPECT_EQ(target.commits, 10);
    EXPECT_EQ(action.actions, 0);
    // The loop left the clock at 500, so this tick comes at 1001, but just 551 ms after the last
    // event at 450. The period must run from the first event; later events do not restart it.
    tickAfter(501);  // one period after the first event
    ASSERT_EQ(target.events.size(), 11u);
    EXPECT_EQ(target.events.back(), std::make_pair(reinterpret_cast<intptr_t>(&action), intptr_t{1}));
    EXPECT_EQ(action.actions, 1);
    tickAfter(2000);  // the timer is gone
    EXPECT_EQ(action.actions, 1);
    EXPECT_EQ(target.events.size(), 11u);
}

TEST_F(TimerTest, DisabledActionTimerOnlyForwards) {
    RecordingTarget target;
    CountingAction action(&target);
    action.disable();
    action.handleEvent(1, 2);
    tickAfter(2000);
    EXPECT_EQ(target.events.size(), 1u);
    // A disabled timer passes the event on but skips the commit as well as the delayed action.
    EXPECT_EQ(target.commits, 0);
    EXPECT_EQ(action.actions, 0);
}

TEST(Stopwatch, LapsAndTotals) {
    test::FakeClock clock(7000);
    Stopwatch watch;
    EXPECT_EQ(watch.stop(), 0);
    EXPECT_EQ(watch.lap(), 0);  // starts a stopped stopwatch
    EXPECT_TRUE(watch.isRunning());
    clock.advance(1500);
    EXPECT_EQ(watch.lap(), 1500000);
    clock.advance(250);
    watch.accumulate();
    // In milliseconds: the lap added 1500 and accumulate() 250. As the mark stayed where the lap
    // set it, stop() adds the same 250 again, which makes 2000.
    EXPECT_EQ(watch.stop(), 1750000 + 250000);  // accumulate kept the mark
    clock.advance(900);
    EXPECT_EQ(watch.stop(), 2000000);  // the last total
    // Returns the clock in milliseconds, 7000 + 1500 + 250 + 900, and clears the old total.
    EXPECT_EQ(watch.start(), 9650u);
    clock.advance(3);
    EXPECT_EQ(watch.stop(), 3000);
}

}  // namespace
}  // namespace korvel
