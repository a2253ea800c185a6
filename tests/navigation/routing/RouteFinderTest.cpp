// The route finder: request validation and its message ids, the worker
// hand-off, listener events, the re-route policy and the summary text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "RoutingFixture.h"
#include "mapdata/MapEntry.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/RouteFollower.h"

namespace korvel::test {
namespace {

// A road north along column 0 (nodes 0-5), a side road with an unsafe
// link at node 6, and a road of its own far away (nodes 7, 8).
TestMap lineMap() {
    TestMap m;
    for (int row = 0; row < 6; ++row) m.addNode(0, row);
    for (uint32_t n = 0; n + 1 < 6; ++n) {
        TestRoad r;
        r.from = n;
        r.to = n + 1;
        m.addRoad(r);
    }
    const uint32_t side = m.addNode(1, 5);
    TestRoad unsafe;
    unsafe.from = 5;
    unsafe.to = side;
    unsafe.flags = 0x20;
    m.addRoad(unsafe);
    const uint32_t a = m.addNode(30, 0), b = m.addNode(30, 1);
    TestRoad island;
    island.from = a;
    island.to = b;
    m.addRoad(island);
    return m;
}

class RouteFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lineMap().write(maps.mapPath("line.map")));
        ASSERT_EQ(maps.scan(), 1);
        finder = std::make_unique<RouteFinder>(maps.registry(), host);
        follower = std::make_unique<RouteFollower>(*finder, guidance);
        finder->addListener(&answers);
    }
    void TearDown() override {
        follower.reset();
        finder.reset();
    }

    RoadPick at(uint32_t node, int link = 0) { return pickAtNode(*maps.entry(0), node, link); }
    static RoadPick shifted(RoadPick pick, int32_t dy) {
        pick.hit.nearest.y += dy;
        return pick;
    }
    // Runs the handed-over computation to its end and applies it.
    void finish() {
        ASSERT_TRUE(finder->waitForWorker(30000));
        follower->step(100, host.fixInfo);
    }
    uint32_t route(uint32_t from, uint32_t to) {
        finder->setOrigin(at(from));
        finder->setDestinationRoad(at(to, 1));
        const uint32_t message = finder->computeRoute(false);
        if (message == 0) finish();
        return message;
    }

    TestMaps maps;
    RecordingHost host;
    RecordedAnswers answers;
    FakeGuidance guidance;
    std::unique_ptr<RouteFinder> finder;
    std::unique_ptr<RouteFollower> follower;
};

TEST_F(RouteFinderTest, ComputesARouteAndTellsTheApplication) {
    EXPECT_EQ(route(0, 4), 0u);
    ASSERT_NE(finder->currentRoute(), nullptr);
    EXPECT_EQ(routeProblems(*finder->currentRoute(), false), "");
    EXPECT_EQ(finder->currentRoute()->head()->startNode, 0u);
    EXPECT_EQ(finder->currentRoute()->tail()->node, 4u);
    EXPECT_EQ(answers.spoken, (std::vector<std::string>{"route_calculation"}));
    EXPECT_EQ(answers.follows, (std::vector<bool>{false})) << "a new route: the driver waits for it";
    ASSERT_EQ(answers.results.size(), 1u);
    EXPECT_EQ(answers.results[0], (std::pair<bool, uint32_t>{true, 0}));
    EXPECT_TRUE(finder->isIdle());
    EXPECT_FALSE(finder->routeBounds().isUnset());
}

TEST_F(RouteFinderTest, RequestValidationMessages) {
    EXPECT_EQ(finder->computeRoute(false), RouteMessage::NoOrigin);
    finder->setOrigin(at(0));
    EXPECT_EQ(finder->computeRoute(false), RouteMessage::NoDestination);
    // 48 units north are 8.9 m: too close for a fresh request, not for a
    // re-route.
    finder->setDestinationRoad(shifted(at(0), 48));
    EXPECT_EQ(finder->computeRoute(false), RouteMessage::TooClose);
    EXPECT_EQ(finder->computeRoute(true), 0u);
    finish();
    EXPECT_EQ(answers.messages,
              (std::vector<uint32_t>{RouteMessage::NoOrigin, RouteMessage::NoDestination, RouteMessage::TooClose}));

    // The destination node has an unsafe link: refused only when unsafe
    // roads are blocked and the user wants to be asked.
    finder->setDestinationRoad(at(6));
    host.options.blockUnsafe = true;
    EXPECT_EQ(finder->computeRoute(false), 0u);
    finish();
    host.promptUnsafe = true;
    EXPECT_EQ(finder->computeRoute(false), RouteMessage::UnsafeDestination);
    EXPECT_EQ(finder->currentRoute(), nullptr) << "a refused request clears the route";
}

TEST_F(RouteFinderTest, ASearchWithoutRouteReportsNotFound) {
    RecordingListener listener(RouteEvent::ComputationEnded | RouteEvent::RerouteFailed);
    finder->addListener(&listener);
    finder->setOrigin(at(0));
    finder->setDestinationRoad(at(7));
    EXPECT_EQ(finder->computeRoute(false), 0u) << "the request itself is valid";
    finish();
    EXPECT_EQ(finder->currentRoute(), nullptr);
    ASSERT_EQ(answers.results.size(), 1u);
    EXPECT_EQ(answers.results[0], (std::pair<bool, uint32_t>{false, RouteMessage::NotFound}));
    EXPECT_EQ(listener.events, (std::vector<uint32_t>{RouteEvent::ComputationEnded}));
    EXPECT_FALSE(finder->lastFailure().empty());
    EXPECT_TRUE(finder->isIdle());
}

TEST_F(RouteFinderTest, PedestrianRoutesUpTo100Km) {
    host.options = RouteOptions{.mode = RouteMode::Pedestrian};
    finder->setOrigin(at(0));
    RouteEndpoint a, b;
    a.roadPosition = at(0).hit.nearest;
    int32_t exact = -1, above = -1;
    for (int32_t dy = 539000; dy < 541000 && above < 0; ++dy) {
        b.roadPosition = MapPoint{a.roadPosition.x, a.roadPosition.y + dy};
        const uint32_t metres = RouteFinder::straightDistance(a, b, false);
        if (metres == 100000 && exact < 0) exact = dy;
        if (metres == 100001) above = dy;
    }
    ASSERT_GE(exact, 0);
    ASSERT_GE(above, 0);
    finder->setDestinationRoad(shifted(at(0), exact));
    EXPECT_EQ(finder->computeRoute(false), 0u);
    finish();
    finder->setDestinationRoad(shifted(at(0), above));
    EXPECT_EQ(finder->computeRoute(false), RouteMessage::PedestrianTooLong);
}

TEST_F(RouteFinderTest, ListenersHearTheEventsOfTheirMask) {
    RecordingListener listener(RouteEvent::ComputationEnded | RouteEvent::RouteRemoved);
    RecordingListener all(0xFFFFFFFF);
    EXPECT_EQ(finder->addListener(&listener), 0);
    finder->addListener(&listener);
    finder->addListener(&all);
    host.fixInfo.quality = 3;
    ASSERT_EQ(route(0, 3), 0u);
    finder->notifyListeners(RouteEvent::TrafficUpdated);
    finder->clearRoute(true, true);
    EXPECT_EQ(listener.events, (std::vector<uint32_t>{RouteEvent::ComputationEnded, RouteEvent::RouteRemoved}));
    EXPECT_EQ(all.events,
              (std::vector<uint32_t>{RouteEvent::Speak, RouteEvent::FollowMap, RouteEvent::ComputationEnded,
                                     RouteEvent::FollowRoute, RouteEvent::GuidanceStarted, RouteEvent::RouteResult,
                                     RouteEvent::TrafficUpdated, RouteEvent::RouteRemoved, RouteEvent::StopGuidance,
                                     RouteEvent::ResetGuidanceView}));
    EXPECT_EQ(finder->removeListener(&listener), 1);
    EXPECT_EQ(finder->removeListener(&listener), 0);
}

// The finder asks; its follower answers on the guidance: a route found
// with a fix is guided at once, one found without is shown and guided from
// the first fix on (far from its origin the vehicle counts as departed); a
// destination point is guided straight to; a cleared route stops guidance.
TEST_F(RouteFinderTest, GuidanceFollowsWhatTheFinderPublishes) {
    struct Case {
        const char* name;
        int32_t quality;
        int starts, simulations, directStarts, directSimulations;
    } cases[] = {
        {"with a fix", 3, 1, 0, 1, 0},
        {"without a fix", 0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guidance = FakeGuidance();
        host.fixInfo.quality = c.quality;
        host.fixInfo.position = at(0).hit.nearest;
        ASSERT_EQ(route(0, 4), 0u);
        finder->setDestination(at(5).hit.nearest);
        EXPECT_EQ(guidance.starts, c.starts);
        EXPECT_EQ(guidance.simulations, c.simulations);
        EXPECT_EQ(guidance.directStarts, c.directStarts);
        EXPECT_EQ(guidance.directSimulations, c.directSimulations);
        finder->clearRoute(true, true);
        EXPECT_GE(guidance.stops, 1);
    }
    ASSERT_EQ(route(0, 4), 0u);
    guidance.flags = GuidanceState::Simulating;
    host.fixInfo.quality = 3;
    host.fixInfo.position = at(7).hit.nearest;
    EXPECT_FALSE(finder->departed);
    follower->step(100, host.fixInfo);
    EXPECT_EQ(guidance.starts, 1);
    EXPECT_TRUE(finder->departed) << "the first fix lies 3 km from the origin";
}

TEST_F(RouteFinderTest, ReroutesOfLongRoutesRejoinNearTwiceThenFar) {
    RecordingListener listener(RouteEvent::RerouteStarted | RouteEvent::RerouteFailed);
    finder->addListener(&listener);
    ASSERT_EQ(route(0, 4), 0u);
    // The destination now lies 150 km away; the vehicle is on the road.
    finder->setDestinationRoad(shifted(at(4, 1), 810000));
    host.fixInfo.quality = 3;
    host.motion = at(1, 1);  // on the route's first link: no U-turn retry
    const SearchMode expected[] = {SearchMode::RejoinNear, SearchMode::RejoinNear, SearchMode::RejoinFar};
    const int counts[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(finder->currentRoute(), nullptr) << i;
        guidance.segment = finder->currentRoute()->head();
        finder->recalculate();
        EXPECT_EQ(finder->worker().request().mode, expected[i]) << i;
        EXPECT_EQ(finder->rerouteCount, counts[i]) << i;
        finish();
    }
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), RouteEvent::RerouteStarted), 3);
}

// A new route that does not pass the vehicle's road is computed once more
// from there; when that finds nothing (the vehicle is on the island road),
// the first route stands and the application hears it was found, so the
// screen waiting for the route is answered.
TEST_F(RouteFinderTest, AFailedRetryFromTheVehiclesRoadKeepsTheFirstRoute) {
    host.fixInfo.quality = 3;
    host.motion = at(7);
    ASSERT_EQ(route(0, 4), 0u);
    ASSERT_TRUE(finder->uTurnRetry) << "the route leaves the vehicle's road out";
    EXPECT_TRUE(answers.results.empty()) << "the retry runs before the route is reported";
    finish();
    EXPECT_EQ(answers.results, (std::vector<std::pair<bool, uint32_t>>{{true, 0}}));
    ASSERT_NE(finder->currentRoute(), nullptr);
    EXPECT_EQ(finder->currentRoute()->head()->startNode, 0u);
    EXPECT_FALSE(finder->reroutePending) << "no retry of the retry";
    EXPECT_FALSE(finder->uTurnRetry);
    EXPECT_TRUE(finder->step(100)) << "guidance follows the route again";
}

// Every new route asked for gets exactly one answer (the route, the
// failure's message or the cancel), however the computations that serve it
// end. The tapped road: the driver picks a place ahead on the road the car
// is on while the finder is held; the car drives past it before the finder
// is let go, so the route found first no longer passes the car and is
// computed again from where the car now is.
TEST_F(RouteFinderTest, EveryNewRouteIsAnsweredOnce) {
    struct Case {
        const char* name;
        std::function<void()> ask;
        // The answers allowed (any one of them, exactly once).
        std::vector<uint32_t> answers;
    } cases[] = {
        {"the tapped road under a held route finder",
         [&] {
             finder->setOrigin(at(1, 1));
             finder->setDestinationRoad(shifted(at(1, 1), 300));
             finder->worker().hold(true);
             ASSERT_EQ(finder->computeRoute(false), 0u);
             host.motion = at(4, 1);
             host.fixInfo.position = host.motion.hit.nearest;
             finder->worker().hold(false);
         },
         {0, RouteMessage::NotFound}},
        {"a new route while a re-route is pending, and none is found",
         [&] {
             finder->reroutePending = true;
             finder->setOrigin(at(0));
             finder->setDestinationRoad(at(7));
             ASSERT_EQ(finder->computeRoute(false), 0u);
         },
         {RouteMessage::NotFound}},
        {"the route cleared after its computation ended, before it was taken",
         [&] {
             finder->setOrigin(at(0));
             finder->setDestinationRoad(at(4, 1));
             ASSERT_EQ(finder->computeRoute(false), 0u);
             ASSERT_TRUE(finder->waitForWorker(30000));
             finder->clearRoute(true, true);
         },
         {RouteMessage::Cancelled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finder->clearRoute(true, true);
        answers = RecordedAnswers();
        host.fixInfo = PositionSample{};
        host.fixInfo.quality = 3;
        host.fixInfo.speedKmh = 50;
        host.motion = at(1, 1);
        host.fixInfo.position = host.motion.hit.nearest;
        c.ask();
        for (int step = 0; step < 20 && !finder->isIdle(); ++step) {
            ASSERT_TRUE(finder->waitForWorker(30000));
            follower->step(100, host.fixInfo);
        }
        EXPECT_EQ(answers.results.size() + answers.messages.size(), 1u);
        if (answers.results.empty() && answers.messages.empty()) continue;
        const uint32_t answer = answers.results.empty() ? answers.messages[0] : answers.results[0].second;
        EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), answer), c.answers.end()) << answer;
        EXPECT_EQ(finder->currentRoute() != nullptr, answer == 0);
        EXPECT_FALSE(finder->reroutePending);
    }
}

TEST_F(RouteFinderTest, AReRouteSaysNothingAndLetsTheMapFollow) {
    ASSERT_EQ(route(0, 4), 0u);
    answers = RecordedAnswers();
    host.fixInfo.quality = 3;
    host.motion = at(1, 1);
    guidance.segment = finder->currentRoute()->head();
    finder->recalculate();
    finish();
    EXPECT_TRUE(answers.spoken.empty());
    EXPECT_EQ(answers.follows, (std::vector<bool>{true}));
    EXPECT_TRUE(answers.messages.empty());
}

TEST_F(RouteFinderTest, GuidanceStraightToAPointShowsItsBox) {
    // Without a fix the way starts at the map's centre and a message says so.
    const MapPoint target{5000, 9000};
    finder->setDestination(target);
    ASSERT_EQ(answers.overviews.size(), 1u);
    const MapRect& box = answers.overviews[0];
    EXPECT_TRUE(box.minX <= target.x && target.x <= box.maxX && box.minY <= target.y && target.y <= box.maxY);
    EXPECT_EQ(answers.messages, (std::vector<uint32_t>{30}));
}

TEST_F(RouteFinderTest, ARerouteLeavesTheRouteAReaderHoldsWhole) {
    ASSERT_EQ(route(0, 4), 0u);
    finder->setDestinationRoad(shifted(at(4, 1), 810000));
    host.fixInfo.quality = 3;
    host.motion = at(1, 1);
    const std::shared_ptr<const Route> held = finder->currentRoute();
    const int32_t count = held->count();
    const uint32_t last = held->tail()->node;
    guidance.segment = held->head();
    finder->recalculate();
    EXPECT_EQ(finder->worker().request().mode, SearchMode::RejoinNear);
    EXPECT_EQ(finder->currentRoute(), nullptr) << "no route is published while the re-route runs";
    finish();
    ASSERT_NE(finder->currentRoute(), nullptr);
    EXPECT_NE(finder->currentRoute(), held);
    EXPECT_EQ(routeProblems(*held, false), "");
    EXPECT_EQ(held->count(), count);
    EXPECT_EQ(held->tail()->node, last);
}

TEST_F(RouteFinderTest, AFailedRejoinFarMakesTheNextRerouteStartAfresh) {
    ASSERT_EQ(route(0, 4), 0u);
    // Far away and unreachable: the island road.
    finder->setDestinationRoad(shifted(at(7), 810000));
    host.fixInfo.quality = 3;
    host.motion = at(1);
    finder->rerouteCount = 2;
    finder->recalculate();
    EXPECT_EQ(finder->worker().request().mode, SearchMode::RejoinFar);
    finish();
    EXPECT_EQ(finder->currentRoute(), nullptr);
    EXPECT_TRUE(finder->departed);
    EXPECT_TRUE(finder->reroutePending);
    finder->recalculate();
    EXPECT_EQ(finder->worker().request().mode, SearchMode::LongDistance);
    EXPECT_FALSE(finder->departed);
    finish();
}

TEST_F(RouteFinderTest, APendingRerouteIsRetriedAfterTwoSeconds) {
    finder->reroutePending = true;
    for (int update = 1; update <= 3; ++update) {
        EXPECT_FALSE(finder->step(500));
        EXPECT_EQ(answers.soundStops, 0) << update;
    }
    EXPECT_FALSE(finder->step(500));
    EXPECT_EQ(answers.soundStops, 1);
    // Without a position the re-route ends as a failure without origin.
    ASSERT_FALSE(answers.results.empty());
    EXPECT_EQ(answers.results.back(), (std::pair<bool, uint32_t>{false, RouteMessage::NoOrigin}));
}

TEST_F(RouteFinderTest, SummaryTexts) {
    finder->request().alternativeIndex = 1;
    struct Case {
        uint32_t time, distance;
        const char* units;
        const char* text;
    } cases[] = {
        {59, 1000, "kph", "( original 59 s - 1000 m )"},
        {599, 1001, "kph", "( original 10 min - 1.0 km )"},
        {3660, 500, "", "( original 01h:01min - 547 yards )"},
        {3660, 1610, "mph", "( original 01h:01min - 1.0 miles )"},
    };
    for (const Case& c : cases) {
        finder->originalTime = c.time;
        finder->originalDistance = c.distance;
        host.distanceUnits = c.units;
        EXPECT_EQ(finder->routeSummaryText(true), c.text);
    }
    finder->request().alternativeIndex = 0;
    EXPECT_EQ(finder->routeSummaryText(true), "");
    EXPECT_EQ(finder->routeSummaryText(false), "") << "no current route";
}

// Three maps in a chain 7 - 8 - 9, each a short road of its own.
TEST(RouteFinderMaps, MapsMustBeJoinedByAChainOfNeighbours) {
    TestMaps maps;
    const uint16_t ids[] = {7, 8, 9};
    const std::vector<uint16_t> neighbours[] = {{8}, {7, 9}, {8}};
    for (int i = 0; i < 3; ++i) {
        TestMap m;
        m.addNode(10 * i, 0);
        m.addNode(10 * i, 1);
        TestRoad r;
        r.to = 1;
        m.addRoad(r);
        ASSERT_TRUE(m.write(maps.mapPath("m" + std::to_string(ids[i]) + ".map"), {ids[i]}, neighbours[i]));
    }
    ASSERT_EQ(maps.scan(), 3);
    RecordingHost host;
    RouteFinder finder(maps.registry(), host);
    auto entryOf = [&](uint16_t id) { return finder.maps().entryForId(static_cast<uint8_t>(id)); };
    ASSERT_TRUE(entryOf(7) && entryOf(9));
    // These maps have no transit graph; each still gets its reader.
    ASSERT_NE(finder.maps().readerForId(8), nullptr);
    EXPECT_EQ(&finder.maps().readerForId(8)->entry(), entryOf(8));
    EXPECT_EQ(finder.maps().readerForId(8)->transitGraph(), nullptr);
    finder.setOrigin(pickAtNode(*entryOf(7), 0));
    finder.setDestinationRoad(pickAtNode(*entryOf(9), 0));
    EXPECT_NE(finder.computeRoute(false), RouteMessage::NotConnected);
    EXPECT_TRUE(finder.request().mapsDiffer);
    ASSERT_TRUE(finder.waitForWorker(30000));

    // Without the middle map the ends are no longer joined; the route finder
    // follows the registry.
    std::filesystem::remove(maps.mapPath("m8.map"));
    ASSERT_EQ(maps.scan(), 2);
    EXPECT_EQ(entryOf(8), nullptr);
    finder.setOrigin(pickAtNode(*entryOf(7), 0));
    finder.setDestinationRoad(pickAtNode(*entryOf(9), 0));
    EXPECT_EQ(finder.computeRoute(false), RouteMessage::NotConnected);
}

}  // namespace
}  // namespace korvel::test
