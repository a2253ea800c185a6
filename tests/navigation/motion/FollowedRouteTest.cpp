// The route finder's route as the motion model follows it: the monitor's
// segment only while there is a route and guidance follows it, and the route
// events passed to the motion model.
#include <gtest/gtest.h>

#include <memory>

#include "../routing/RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/motion/FollowedRoute.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/RouteFollower.h"

namespace korvel::test {
namespace {

// Computes a real route on a small line map and checks what the adapter between finder, guidance
// and motion model hands out. The route comes from the finder's worker, so the test waits for it
// and runs one follower step before reading the route. The guidance fake then supplies flags and a
// segment, and a recording listener counts the events that get through.
TEST(FollowedRouteTest, MonitoredSegmentOnlyWhileGuidanceFollowsTheRoute) {
    TestMap line;
    for (int row = 0; row < 4; ++row) line.addNode(0, row);
    for (uint32_t n = 0; n + 1 < 4; ++n) {
        TestRoad r;
        r.from = n;
        r.to = n + 1;
        line.addRoad(r);
    }
    TestMaps maps;
    ASSERT_TRUE(line.write(maps.mapPath("line.map")));
    ASSERT_EQ(maps.scan(), 1);
    RecordingHost host;
    FakeGuidance guidance;
    RouteFinder finder(maps.registry(), host);
    RouteFollower follower(finder, guidance);
    GuidedRoute followed(finder, guidance);
    RecordingListener listener(RouteEvent::RouteRemoved);
    followed.addListener(&listener);

    guidance.flags = MonitorState::OnRoute;
    ASSERT_EQ(followed.monitoredSegment(), nullptr) << "no route yet";
    finder.setOrigin(pickAtNode(*maps.entry(0), 0));
    finder.setDestinationRoad(pickAtNode(*maps.entry(0), 3));
    ASSERT_EQ(finder.computeRoute(false), 0u);
    ASSERT_TRUE(finder.waitForWorker(30000));
    follower.step(100, host.fixInfo);
    ASSERT_NE(finder.currentRoute(), nullptr);
    // The cases below can tell a followed route from an unfollowed one only if this segment is not
    // null.
    guidance.segment = finder.currentRoute()->head()->next;

    struct Case {
        uint8_t flags;
        bool followed;
    };
    // Either OnRoute or Simulation is enough alone, but Stopped overrides OnRoute.
    for (const Case c : {Case{MonitorState::OnRoute, true}, Case{MonitorState::Simulation, true}, Case{0, false},
                         Case{MonitorState::OnRoute | MonitorState::Stopped, false}}) {
        guidance.flags = c.flags;
        // The cast prints the flags as a number; a uint8_t would stream as a character.
        EXPECT_EQ(followed.monitoredSegment(), c.followed ? guidance.segment : nullptr) << int(c.flags);
    }

    finder.clearRoute(false, false);
    EXPECT_EQ(listener.events, (std::vector<uint32_t>{RouteEvent::RouteRemoved}));
    followed.removeListener(&listener);
    // Notifying the finder directly shows that removal took effect: the count stays at 1 instead
    // of reaching 2.
    finder.notifyListeners(RouteEvent::RouteRemoved);
    EXPECT_EQ(listener.events.size(), 1u);
}

}  // namespace
}  // namespace korvel::test
