// The main window's message queue between the workers that post and the
// user-interface thread that takes.
#include "main/MessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// Workers post at once while the taker sleeps in wait(): every message
// arrives, each worker's in the order it posted them, and a closed queue
// takes no more.
TEST(MessageQueueThreads, EveryPostArrivesInItsWorkersOrder) {
    constexpr int kWorkers = 4;
    constexpr int kMessages = 500;
    MessageQueue queue;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&queue, w] {
            for (int i = 0; i < kMessages; ++i) queue.postMessage(10818, uintptr_t(w), intptr_t(i));
        });
    }
    std::vector<intptr_t> next(kWorkers, 0);
    int taken = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (taken < kWorkers * kMessages && std::chrono::steady_clock::now() < deadline) {
        WindowMessage message;
        if (!queue.take(message)) {
            queue.wait(std::chrono::milliseconds(50));
            continue;
        }
        ASSERT_LT(message.wParam, uintptr_t(kWorkers));
        EXPECT_EQ(message.lParam, next[message.wParam]++) << "worker " << message.wParam;
        ++taken;
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(taken, kWorkers * kMessages);

    // A close wakes the taker at once and refuses later posts.
    std::thread closer([&queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.close();
    });
    const auto start = std::chrono::steady_clock::now();
    queue.wait(std::chrono::seconds(10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    closer.join();
    EXPECT_FALSE(queue.postMessage(10817, 0, 0));
    WindowMessage message;
    EXPECT_FALSE(queue.take(message));
}

}  // namespace
}  // namespace korvel
