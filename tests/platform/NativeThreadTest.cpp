/*
 * Starts a thread with a stack request that is too small and lets it report, from the inside, the
 * stack size and name it really got.
 */
#include "platform/NativeThread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

namespace korvel::platform {
namespace {

struct Observed {
    size_t stackSize = 0;
    std::string name;
};

void observe(void* raw) {
    auto* observed = static_cast<Observed*>(raw);
    pthread_attr_t attributes;
    // If the attributes cannot be read, stackSize stays 0 and the test's size check fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &observed->stackSize);
        pthread_attr_destroy(&attributes);
    }
    // Linux limits a thread name to 15 characters plus the terminator, so this one has to be cut.
    setCurrentThreadName("AVeryLongThreadNameIndeed");
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    observed->name = name;
}

TEST(NativeThread, SmallStacksAreRaisedAndLongNamesCut) {
    Observed observed;
    NativeThread thread;
    ASSERT_TRUE(thread.create(8192, observe, &observed));
    EXPECT_FALSE(thread.isCurrent());
    // The thread writes into a local of this test, so it must have ended before the results are
    // read.
    thread.join();
    EXPECT_FALSE(thread.isAttached());
    EXPECT_GE(observed.stackSize, kMinimumStackSize);
    EXPECT_EQ(observed.name, "AVeryLongThread");
}

}  // namespace
}  // namespace korvel::platform
