#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/RecursiveLock.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace korvel::platform {
namespace {

TEST(Clock, SystemCounterIsMonotonicAndFakeReplacesIt) {
    const uint32_t before = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint32_t after = Clock::now();
    EXPECT_GE(static_cast<uint32_t>(after - before), 15u);
    {
        test::FakeClock fake(5000);
        EXPECT_EQ(Clock::now(), 5000u);
        fake.advance(-3000);
        EXPECT_EQ(Clock::now(), 2000u);
    }
    // The system counter is back: it carries on from before the fake and runs.
    const uint32_t restored = Clock::now();
    EXPECT_LT(static_cast<uint32_t>(restored - after), 60000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(static_cast<uint32_t>(Clock::now() - restored), 15u);
}

TEST(Event, AutoResetSignalIsConsumedByOneWait) {
    Event event;
    EXPECT_FALSE(event.wait(10));
    event.signal();
    event.signal();  // two signals before a wait count once
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
    event.signal();
    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(Event, SignalFromAnotherThreadEndsAnEndlessWait) {
    Event event;
    std::thread signaller([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.signal();
    });
    EXPECT_TRUE(event.wait());
    signaller.join();
}

TEST(RecursiveLock, HolderMayEnterAgainOthersWait) {
    RecursiveLock lock;
    lock.enter();
    lock.enter();
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = lock.tryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    lock.leave();
    lock.leave();
    std::thread again([&] {
        otherGotIt = lock.tryEnter();
        if (otherGotIt) {
            lock.leave();
        }
    });
    again.join();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
}  // namespace korvel::platform
