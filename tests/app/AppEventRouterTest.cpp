// The router of the application events: what reaches a receiver, what the
// program leaves alone, and what it logs about codes it has no entry for.
#include "app/AppEventRouter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvel {
namespace {

// A code without an entry is not delivered and is logged once, however
// often it comes; an ignored code is not delivered and not logged.
TEST(AppEventRouterTest, ACodeWithoutAnEntryIsLoggedOnce) {
    AppEventRouter router;
    std::vector<intptr_t> received;
    router.route(7, [&received](intptr_t param) { received.push_back(param); });
    router.ignore(8, "the screens handle it");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(router.dispatch(7, 42));
    EXPECT_FALSE(router.dispatch(8, 1));
    EXPECT_FALSE(router.dispatch(9, 1));
    EXPECT_FALSE(router.dispatch(9, 2));
    EXPECT_FALSE(router.dispatch(10, 1));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(received, (std::vector<intptr_t>{42}));
    EXPECT_EQ(log, "events: event 9 has no receiver\nevents: event 10 has no receiver\n");
    EXPECT_EQ(router.ignoredBecause(8), "the screens handle it");
    EXPECT_EQ(router.ignoredBecause(9), "");
}

// A second entry for a code is logged and the first one kept.
TEST(AppEventRouterTest, TheFirstEntryOfACodeStays) {
    AppEventRouter router;
    int first = 0;
    router.route(
        5, [&first](intptr_t) { ++first; }, AppEventRouter::Refresh::Never);
    testing::internal::CaptureStderr();
    router.ignore(5, "late");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "events: a second receiver for event 5 was not registered\n");
    EXPECT_TRUE(router.dispatch(5, 0));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(router.refreshesAfter(5));
    EXPECT_TRUE(router.refreshesAfter(6)) << "a code without an entry refreshes";
}

// The heap parameter of an owned event goes to its receiver, and is freed
// by the release hook when the event is discarded undelivered.
TEST(AppEventRouterTest, AnOwnedParameterIsFreedWhetherOrNotDelivered) {
    AppEventRouter router;
    std::string delivered;
    std::string released;
    router.routeOwned<std::string>(
        3, [&delivered](std::unique_ptr<std::string> text) { delivered = *text; },
        [&released](std::unique_ptr<std::string> text) { released = *text; });
    EXPECT_TRUE(router.dispatch(3, reinterpret_cast<intptr_t>(new std::string("taken"))));
    router.discard(3, reinterpret_cast<intptr_t>(new std::string("dropped")));
    EXPECT_EQ(delivered, "taken");
    EXPECT_EQ(released, "dropped");
}

}  // namespace
}  // namespace korvel
