// The itinerary: editing the list, its rows in a real user database, and
// navigating it waypoint by waypoint with a route finder on a small map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../guidance/GuidanceFakes.h"
#include "../routing/RoutingFixture.h"
#include "core/events/AppEvents.h"
#include "mapdata/MapEntry.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/session/RouteFollower.h"
#include "storage/DBManager.h"
#include "storage/UserSchema.h"

namespace korvel::test {
namespace {

// A road north, nodes 0-5.
TestMap lineMap() {
    // Six nodes in one column are joined by five links, each from node n to n + 1. A leg from node
    // 0 to node 2 is therefore two links long, and the tests derive their lengths and times from
    // such counts.
    TestMap m;
    for (int row = 0; row < 6; ++row) m.addNode(0, row);
    for (uint32_t n = 0; n + 1 < 6; ++n) {
        TestRoad r;
        r.from = n;
        r.to = n + 1;
        m.addRoad(r);
    }
    return m;
}

// Stands in for the program around the itinerary. The clock, the cursor and the adventure mode are
// plain fields that a test sets before a call, and the notifications are kept in the order they
// came, so a test can compare whole lists.
class RecordingItineraryHost : public ItineraryHost {
public:
    uint32_t clockSeconds() const override { return now; }
    void routeCalculation(uint32_t code) override { calculations.push_back(code); }
    void postEvent(int code, intptr_t parameter) override { events.emplace_back(code, parameter); }
    MapPoint viewCursor() const override { return cursor; }
    bool adventureMode() const override { return adventure; }
    void drivenItinerarySaved(int result) override { saved.push_back(result); }

    uint32_t now = 5000;
    bool adventure = false;
    MapPoint cursor;
    std::vector<uint32_t> calculations;
    std::vector<std::pair<int, intptr_t>> events;
    std::vector<int> saved;
};

// The fields follow the column order of current_itinerary, because rows() fills them by position.
// The defaulted comparison lets whole tables be compared at once.
struct Row {
    int64_t waypointId, seqNumber, startTime, endTime, itineraryId;
    friend bool operator==(const Row&, const Row&) = default;
};

// Gives each test its own database file, map and finder. Members are destroyed in reverse order,
// so the schema goes before the database it refers to, and the database before the directory that
// holds its file.
class ItineraryTest : public ::testing::Test {
protected:
    // The order matters: the map must be on disk before the scan, the database open before the
    // table is created, and the finder built before the itinerary that is handed a reference to
    // it.
    void SetUp() override {
        ASSERT_TRUE(lineMap().write(maps.mapPath("line.map")));
        ASSERT_EQ(maps.scan(), 1);
        bool created = false;
        ASSERT_EQ(schema.open(dir.file("user.db"), created), 0);
        // As the application's first start creates it.
        ASSERT_EQ(db.directQuery("CREATE TABLE current_itinerary (wayPointID INTEGER, seqNumber INTEGER, "
                                 "startTime INTEGER, endTime INTEGER, itineraryID INTEGER);"),
                  0);
        finder = std::make_unique<RouteFinder>(maps.registry(), host);
        itinerary = std::make_unique<Itinerary>(*finder, itineraryHost, db);
    }
    void TearDown() override {
        // The itinerary was built on the finder, so it goes first.
        itinerary.reset();
        finder.reset();
    }

    // Picks the road at a node and shifts the hit by dy map units. The query point is moved along
    // with it, so the pick looks like one made exactly there.
    RoadPick at(uint32_t node, int32_t dy = 0) {
        RoadPick pick = pickAtNode(*maps.entry(0), node);
        pick.hit.nearest.y += dy;
        pick.hit.query = pick.hit.nearest;
        return pick;
    }
    // The node says where the stop lies and the id which one it is. Keeping them apart lets two
    // stops share a node and still be told apart after a move or a save.
    Waypoint waypoint(uint32_t node, uint32_t id, int32_t dy = 0) {
        Waypoint w = Waypoint::fromPick(at(node, dy), "stop " + std::to_string(id));
        w.waypointId = id;
        return w;
    }
    // Reads the table as it stands in the database, not the itinerary's own list, so a test sees
    // what a later start would find. The sort by seqNumber makes the result independent of the
    // order of insertion.
    std::vector<Row> rows() {
        QueryTable table;
        EXPECT_EQ(db.query("SELECT * FROM current_itinerary ORDER BY seqNumber;", table), 0);
        std::vector<Row> out;
        for (int r = 0; r < table.rows; ++r) {
            auto cell = [&](int c) { return std::stoll(table.value(r, c)); };
            out.push_back(Row{cell(0), cell(1), cell(2), cell(3), cell(4)});
        }
        return out;
    }

    TempDir dir;
    DBManager db;
    UserSchema schema{db};
    TestMaps maps;
    RecordingHost host;
    RecordingItineraryHost itineraryHost;
    std::unique_ptr<RouteFinder> finder;
    std::unique_ptr<Itinerary> itinerary;
};

// Covers adding, moving and choosing the current waypoint. A waypoint can only be added once the
// itinerary has a name and an id, which assign() gives it.
TEST_F(ItineraryTest, EditingTheList) {
    EXPECT_EQ(itinerary->addWaypoint(at(1), "a", 11, false), ItineraryResult::NoNameOrId);
    itinerary->assign("trip", 7, {waypoint(0, 1), waypoint(2, 2), waypoint(4, 3), waypoint(5, 4)}, 2);
    EXPECT_EQ(itinerary->state(), ItineraryState::Ready);
    EXPECT_EQ(itinerary->current(), 2);
    EXPECT_EQ(itinerary->addWaypoint(at(1), "a", 11, true), ItineraryResult::Ok);
    EXPECT_TRUE(itinerary->waypoints().back().visited());

    struct Case {
        int32_t index;
        int result;
    };
    // Five waypoints are listed and index 2 is current. Moving 2 down would move the current one,
    // and moving 1 down would swap it with the current one; both are refused. Index 5 is just past
    // the end.
    for (const Case c : {Case{2, ItineraryResult::CurrentOrBefore}, Case{1, ItineraryResult::CurrentOrBefore},
                         Case{5, ItineraryResult::OutOfRange}, Case{-1, ItineraryResult::OutOfRange}})
        EXPECT_EQ(itinerary->moveWaypointDown(c.index), c.result) << c.index;
    // Neither the waypoint added above nor the refused moves count as a change.
    EXPECT_FALSE(itinerary->changed());
    EXPECT_EQ(itinerary->moveWaypointDown(4), ItineraryResult::Ok) << "the last one stays";
    EXPECT_TRUE(itinerary->changed());
    EXPECT_EQ(itinerary->waypoints()[4].waypointId, 11u);
    // Index 0 also lies before the current waypoint, yet it may move: it only swaps with index 1,
    // and the current one keeps its place.
    EXPECT_EQ(itinerary->moveWaypointDown(0), ItineraryResult::Ok);
    EXPECT_EQ(itinerary->waypoints()[0].waypointId, 2u);

    // Jumping ahead marks everything before the new index as visited, but not the new current
    // waypoint itself.
    EXPECT_EQ(itinerary->setCurrentIndex(3), ItineraryResult::Ok);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(itinerary->waypoints()[static_cast<size_t>(i)].visited()) << i;
    EXPECT_FALSE(itinerary->waypoints()[3].visited());
    EXPECT_EQ(itinerary->setCurrentIndex(9), ItineraryResult::OutOfRange);

    // Without a start index the first waypoint not visited is current.
    std::vector<Waypoint> list = {waypoint(0, 1), waypoint(2, 2)};
    list[0].markVisited(Waypoint::kVisitedMark);
    itinerary->assign("trip", 7, list, -1);
    EXPECT_EQ(itinerary->current(), 1);
    itinerary->clear();
    EXPECT_EQ(itinerary->state(), ItineraryState::Empty);
}

// Saving replaces the rows of the table as one unit. An empty itinerary is refused before anything
// is written.
TEST_F(ItineraryTest, SavedRowsAreReplacedWholeOrNotAtAll) {
    EXPECT_EQ(itinerary->saveCurrent(), ItineraryResult::IsEmpty);
    std::vector<Waypoint> list = {waypoint(0, 21), waypoint(2, 22), waypoint(4, 23)};
    list[0].startTime = 100;
    list[0].endTime = 200;
    itinerary->assign("trip", 7, list, 1);
    // stop() does the saving itself, so no call of saveCurrent() is needed before the rows are
    // compared.
    ASSERT_EQ(itinerary->stop(), ItineraryResult::Ok);
    EXPECT_EQ(itinerary->state(), ItineraryState::Saved);
    // seqNumber is the index in the list, starting at 0, and waypoints not yet started are stored
    // with both times 0.
    const std::vector<Row> saved = {{21, 0, 100, 200, 7}, {22, 1, 0, 0, 7}, {23, 2, 0, 0, 7}};
    EXPECT_EQ(rows(), saved);

    // A failure at the third row leaves the saved itinerary as it was.
    ASSERT_EQ(db.directQuery("CREATE TRIGGER refuse BEFORE INSERT ON current_itinerary WHEN NEW.seqNumber = 2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              0);
    itinerary->assign("other", 8, {waypoint(1, 31), waypoint(3, 32), waypoint(5, 33)}, 0);
    EXPECT_EQ(itinerary->saveCurrent(), ItineraryResult::DatabaseError);
    EXPECT_EQ(rows(), saved);
    ASSERT_EQ(db.directQuery("DROP TRIGGER refuse;"), 0);
    // The failed save must not leave the database or the itinerary stuck: the same list is written
    // once the trigger is gone.
    EXPECT_EQ(itinerary->saveCurrent(), ItineraryResult::Ok);
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0].itineraryId, 8);

    // A closed database is reported with the same result as a refused insert.
    db.close();
    EXPECT_EQ(itinerary->saveCurrent(), ItineraryResult::DatabaseError);
}

// Starting at node 0 finishes the two waypoints there at once, with start and end both 5000. The
// third, three links away, becomes the destination: it has a start time, but its end stays 0 while
// it is being driven to.
TEST_F(ItineraryTest, NavigationSkipsWaypointsWithin10Metres) {
    // The second waypoint lies 5 m (27 units) from the first.
    itinerary->assign("trip", 7, {waypoint(0, 1), waypoint(0, 2, 27), waypoint(3, 3), waypoint(5, 4)}, -1);
    ASSERT_EQ(itinerary->saveCurrent(), ItineraryResult::Ok);
    ASSERT_EQ(itinerary->startNavigation(at(0)), ItineraryResult::Ok);
    EXPECT_EQ(itinerary->state(), ItineraryState::Navigating);
    EXPECT_EQ(itinerary->current(), 2);
    EXPECT_TRUE(itinerary->waypoints()[0].visited());
    EXPECT_TRUE(itinerary->waypoints()[1].visited());
    EXPECT_EQ(itinerary->waypoints()[2].startTime, 5000u);
    EXPECT_EQ(finder->destination().nodeId, itinerary->waypoints()[2].nodeId);
    // The rows follow the drive, so that a program killed now finds it.
    EXPECT_EQ(rows(),
              (std::vector<Row>{{1, 0, 5000, 5000, 7}, {2, 1, 5000, 5000, 7}, {3, 2, 5000, 0, 7}, {4, 3, 0, 0, 7}}));
    // The worker computes the route in the background, so the test waits for it before it goes on
    // with the drive.
    ASSERT_TRUE(finder->waitForWorker(30000));

    itineraryHost.now = 5100;
    // The empty position still counts as an arrival: the waypoint being driven to gets its end
    // time and the next one becomes current. reached() then gives 1, so the two waypoints finished
    // at the start are not counted.
    itinerary->onPosition(MapPoint{});
    EXPECT_EQ(itinerary->waypoints()[2].endTime, 5100u);
    EXPECT_EQ(itinerary->current(), 3);
    EXPECT_EQ(itinerary->reached(), 1);
    EXPECT_EQ(itineraryHost.calculations, (std::vector<uint32_t>{0}));
    EXPECT_EQ(rows()[2], (Row{3, 2, 5000, 5100, 7})) << "the stop reached is stored";
    // One report comes from the start and one from the arrival; the direct call of saveCurrent()
    // reports only through its result.
    EXPECT_EQ(itineraryHost.saved, (std::vector<int>{ItineraryResult::Ok, ItineraryResult::Ok}));

    // Node 5 is the last waypoint, so this arrival ends the tour: the closing message is posted,
    // the list is emptied and the stored rows are removed.
    itinerary->onPosition(at(5).hit.nearest);
    EXPECT_EQ(itineraryHost.events, (std::vector<std::pair<int, intptr_t>>{{kEventShowMessage, 396}}));
    EXPECT_EQ(itinerary->state(), ItineraryState::Empty);
    EXPECT_TRUE(rows().empty()) << "the tour is complete";
    EXPECT_EQ(itineraryHost.saved.back(), ItineraryResult::NothingToDo) << "none is offered at the next start";
}

// A write that fails while the tour is driven is told, and the rows of the
// last write stay.
TEST_F(ItineraryTest, AFailedWriteWhileDrivenIsToldAndKeepsTheRowsBefore) {
    // The first waypoint lies at the start and is finished at once, so index 1 is the one driven
    // to when the write fails.
    itinerary->assign("trip", 7, {waypoint(0, 1), waypoint(2, 2), waypoint(5, 3)}, -1);
    ASSERT_EQ(itinerary->startNavigation(at(0)), ItineraryResult::Ok);
    const std::vector<Row> started = rows();
    ASSERT_EQ(started.size(), 3u);
    ASSERT_TRUE(finder->waitForWorker(30000));
    // This trigger refuses any insert, so no replacement can succeed from here on. The rows
    // written at the start can only survive if their removal is undone too.
    ASSERT_EQ(db.directQuery("CREATE TRIGGER refuse BEFORE INSERT ON current_itinerary "
                             "BEGIN SELECT RAISE(ABORT, 'full'); END;"),
              0);
    itineraryHost.now = 5100;
    itinerary->onPosition(MapPoint{});
    // The failed write does not hold up the drive: the next waypoint is current in memory although
    // the table still shows the state at the start.
    EXPECT_EQ(itinerary->current(), 2);
    EXPECT_EQ(itineraryHost.saved, (std::vector<int>{ItineraryResult::Ok, ItineraryResult::DatabaseError}));
    EXPECT_EQ(rows(), started);
    // Stopped, it is no longer to be offered.
    EXPECT_EQ(itinerary->stop(), ItineraryResult::DatabaseError);
    EXPECT_EQ(itineraryHost.saved.back(), ItineraryResult::NothingToDo);
}

// An arrival finishes the waypoint and drops the route but does not compute the next leg itself.
// It asks for one through routeCalculation(0), and the test then calls navigateToCurrent() in the
// place of the map screen.
TEST_F(ItineraryTest, ArrivalsRouteOnLegByLeg) {
    itinerary->assign("trip", 7, {waypoint(0, 1), waypoint(2, 2), waypoint(5, 3)}, -1);
    ASSERT_EQ(itinerary->saveCurrent(), ItineraryResult::Ok);
    ASSERT_EQ(itinerary->startNavigation(at(0)), ItineraryResult::Ok);
    ASSERT_EQ(itinerary->current(), 1);
    // The worker only computes; the finished route is handed over in finder->step(), so both are
    // needed before currentRoute() is set. A failed ASSERT leaves just this lambda, not the test
    // around it.
    auto routeFinished = [&] {
        ASSERT_TRUE(finder->waitForWorker(30000));
        finder->step(100);
        ASSERT_NE(finder->currentRoute(), nullptr);
    };
    routeFinished();

    // Guidance arrives with a fix.
    PositionSample fix;
    fix.quality = 3;
    fix.position = at(2).hit.nearest;
    itineraryHost.now = 6000;
    itinerary->onRouteEnd(fix, at(2));
    EXPECT_EQ(finder->currentRoute(), nullptr);
    EXPECT_EQ(itinerary->waypoints()[1].endTime, 6000u);
    EXPECT_EQ(itinerary->current(), 2);
    EXPECT_EQ(itineraryHost.calculations, (std::vector<uint32_t>{0})) << "the map screen routes on";

    // The next leg; it ends without a fix, at the waypoint itself.
    ASSERT_EQ(itinerary->navigateToCurrent(at(2)), ItineraryResult::Ok);
    EXPECT_EQ(finder->destination().nodeId, itinerary->waypoints()[2].nodeId);
    routeFinished();
    // With neither a fix nor a road pick the end of the route is taken as the arrival, and as this
    // is the last waypoint the itinerary ends and its rows go.
    itinerary->onRouteEnd(PositionSample{}, RoadPick{});
    EXPECT_EQ(finder->currentRoute(), nullptr);
    EXPECT_EQ(itineraryHost.events, (std::vector<std::pair<int, intptr_t>>{{kEventShowMessage, 396}}));
    EXPECT_EQ(itinerary->state(), ItineraryState::Empty);
    EXPECT_TRUE(rows().empty());
}

TEST_F(ItineraryTest, ASimulatedDriveReachesTheWaypointAndTheItineraryGoesOn) {
    // The finder paired with a route monitor, as the program has them.
    RecordingGuidanceHost guidanceHost;
    RecordingVoice voice;
    RouteMonitor monitor(guidanceHost, voice, nullptr);
    // The fixture's itinerary refers to the old finder, so it must go before that finder is
    // replaced. The new one is built only after the finder and the monitor have been paired.
    itinerary.reset();
    finder = std::make_unique<RouteFinder>(maps.registry(), host);
    auto follower = std::make_unique<RouteFollower>(*finder, monitor);
    itinerary = std::make_unique<Itinerary>(*finder, itineraryHost, db);
    EXPECT_EQ(monitor.finder(), finder.get());
    EXPECT_EQ(finder->itinerary(), itinerary.get());

    itinerary->assign("trip", 7, {waypoint(0, 1), waypoint(2, 2), waypoint(5, 3)}, -1);
    ASSERT_EQ(itinerary->startNavigation(at(0)), ItineraryResult::Ok);
    ASSERT_EQ(itinerary->current(), 1);
    ASSERT_TRUE(finder->waitForWorker(30000));
    follower->step(100, host.fixInfo);
    ASSERT_NE(finder->currentRoute(), nullptr);

    // The clock of the itinerary is set by hand and stands still during the simulation, which
    // makes the end time exactly 7000 however many ticks the drive takes.
    itineraryHost.now = 7000;
    monitor.startSimulation();
    // The loop ends as soon as the waypoint changes. The limit of 200 ticks turns a drive that
    // never arrives into a failed test instead of an endless one.
    for (int tick = 0; tick < 200 && itinerary->current() == 1; ++tick) follower->step(500, host.fixInfo);
    EXPECT_EQ(guidanceHost.arrivals, 1);
    EXPECT_EQ(itinerary->reached(), 1);
    EXPECT_EQ(itinerary->current(), 2);
    EXPECT_EQ(itinerary->waypoints()[1].endTime, 7000u);
    EXPECT_EQ(finder->currentRoute(), nullptr) << "the leg's route is done";
    EXPECT_EQ(itineraryHost.calculations, (std::vector<uint32_t>{0})) << "the map screen routes on";

    // A monitor follows one finder only.
    RouteFinder other(maps.registry(), host);
    // The monitor is already taken, so the second follower leaves the first pairing as it is, and
    // the other finder keeps a guidance of its own.
    const RouteFollower otherFollower(other, monitor);
    const RouteGuidance* const monitored = &monitor;
    EXPECT_EQ(monitor.finder(), finder.get());
    EXPECT_EQ(&finder->guidance(), monitored);
    EXPECT_NE(&other.guidance(), monitored);
    // Removing the follower undoes the pairing on both sides. That matters here because the finder
    // belongs to the fixture and outlives the monitor, which ends with the test body.
    follower.reset();
    EXPECT_EQ(monitor.finder(), nullptr);
    EXPECT_NE(&finder->guidance(), monitored);
}

// A waypoint without a map entry gives the finder no destination. The start reports that once,
// puts the visited mark in both of its times and goes on to the next waypoint instead of failing.
TEST_F(ItineraryTest, AWaypointThatCannotBeRoutedToIsSkipped) {
    Waypoint offTheMaps = waypoint(3, 2);
    offTheMaps.mapEntry = nullptr;
    itinerary->assign("trip", 7, {waypoint(0, 1), offTheMaps, waypoint(5, 3)}, -1);
    ASSERT_EQ(itinerary->startNavigation(at(0)), ItineraryResult::Ok);
    EXPECT_EQ(itinerary->waypoints()[1].startTime, Waypoint::kVisitedMark);
    EXPECT_EQ(itinerary->waypoints()[1].endTime, Waypoint::kVisitedMark);
    EXPECT_EQ(itinerary->current(), 2);
    EXPECT_EQ(itineraryHost.calculations, (std::vector<uint32_t>{RouteMessage::NoDestination}));

    // Skipping the last one ends the itinerary.
    itinerary->navigateToCurrent(at(1));
    // Wait for the worker before skipping, so that the skip does not meet a computation still
    // running.
    ASSERT_TRUE(finder->waitForWorker(30000));
    itineraryHost.cursor = at(1).hit.nearest;
    itinerary->skipWaypoint(0);
    EXPECT_EQ(itinerary->state(), ItineraryState::Empty);
}

// Legs are routed one at a time: each finished leg posts an event, and an update event means that
// another leg is to be requested. Two links and three links give 5 segments, 500 m and 50 s.
TEST_F(ItineraryTest, PreviewRoutesTheLegsOneAfterTheOther) {
    // Legs 0 -> 2 and 2 -> 5 on the road (100 m and 10 s a link); the third
    // waypoint lies 4 m from the second and makes no leg.
    itinerary->computePreview("trip", 7, {waypoint(0, 1), waypoint(2, 2), waypoint(2, 3, 22), waypoint(5, 4)});
    ASSERT_NE(itinerary->preview(), nullptr);
    EXPECT_EQ(itinerary->preview()->state, PreviewState::Computing);
    // Four waypoints would make three legs, but the one of 4 m is left out of the count from the
    // start.
    EXPECT_EQ(itinerary->legsToRoute(), 2);
    for (int leg = 0; leg < 2; ++leg) {
        ASSERT_TRUE(finder->waitForWorker(30000)) << leg;
        // The step hands the finished leg to the itinerary, which posts the event read below.
        // After the second leg that event is kEventItineraryChanged, so no further leg is
        // requested.
        finder->step(100);
        ASSERT_FALSE(itineraryHost.events.empty()) << leg;
        if (itineraryHost.events.back().first == kEventItineraryRouteUpdate) {
            EXPECT_TRUE(itinerary->computeNextLeg());
        }
    }
    ASSERT_NE(itinerary->preview(), nullptr);
    EXPECT_EQ(itinerary->preview()->state, PreviewState::Complete);
    EXPECT_EQ(itinerary->previewStatus(), PreviewStatus::Done);
    EXPECT_EQ(itineraryHost.events,
              (std::vector<std::pair<int, intptr_t>>{{kEventItineraryRouteUpdate, 0}, {kEventItineraryChanged, 0}}));
    EXPECT_EQ(itinerary->legsRouted(), 2);
    EXPECT_EQ(itinerary->legs().size(), 5u);
    EXPECT_EQ(itinerary->totalLength(), 500u);
    EXPECT_EQ(itinerary->totalTime(), 50);
    EXPECT_EQ(finder->currentRoute(), nullptr) << "legs never become the route";
    EXPECT_EQ(itinerary->discardPreview(), ItineraryResult::Ok);
    EXPECT_EQ(itinerary->discardPreview(), ItineraryResult::NothingToDo);
}

// A leg to a place off the maps needs no worker: the preview is complete when computePreview()
// returns, and its only segment has link id 0 because it lies on no road.
TEST_F(ItineraryTest, PreviewWithAWaypointOffTheMapsIsAStraightLeg) {
    Waypoint off = waypoint(4, 2);
    off.mapEntry = nullptr;
    off.roadPosition = MapPoint{};
    itinerary->computePreview("trip", 7, {waypoint(0, 1), off});
    ASSERT_NE(itinerary->preview(), nullptr);
    EXPECT_EQ(itinerary->preview()->state, PreviewState::Complete);
    EXPECT_EQ(itinerary->straightLegs(), 1);
    ASSERT_EQ(itinerary->legs().size(), 1u);
    EXPECT_EQ(itinerary->legs()[0].linkId, 0u);
    const uint32_t metres = RouteFinder::straightDistance(itinerary->preview()->waypoints[0], off, false);
    EXPECT_EQ(itinerary->totalLength(), metres);
    // Straight legs are timed at 13 metres a second and cut to whole seconds, so 400 m would count
    // as 30 s.
    EXPECT_EQ(itinerary->totalTime(), static_cast<int32_t>(metres / 13));
    EXPECT_EQ(itineraryHost.events, (std::vector<std::pair<int, intptr_t>>{{kEventItineraryChanged, 0}}));
    // One waypoint makes no leg, so there is nothing to preview.
    EXPECT_EQ(itinerary->computePreview("one", 8, {waypoint(0, 1)}), ItineraryResult::NothingToDo);
}

// Both calls read the preview and return NothingToDo before there is one. A waypoint on the maps
// is given by its road position, one off the maps by its own place.
TEST_F(ItineraryTest, PreviewWaypointPositionsAndThoseStillToGo) {
    std::vector<MapPoint> points;
    MapPoint p;
    EXPECT_EQ(itinerary->collectRemainingPoints(points), ItineraryResult::NothingToDo);
    EXPECT_EQ(itinerary->waypointPosition(0, p), ItineraryResult::NothingToDo);

    // The places lie 50 units beside the roads; the first waypoint was
    // started already and the second lies off the maps.
    std::vector<Waypoint> list = {waypoint(0, 1), waypoint(3, 2), waypoint(5, 3)};
    // Only the place moves and the road position stays, so the two differ and the checks below can
    // tell which was returned.
    for (Waypoint& w : list) w.position.x += 50;
    list[0].startTime = 100;
    list[1].mapEntry = nullptr;
    itinerary->computePreview("trip", 7, list);
    ASSERT_NE(itinerary->preview(), nullptr);
    EXPECT_EQ(itinerary->collectRemainingPoints(points), ItineraryResult::Ok);
    // The first waypoint has a start time and so is no longer to go. The second has no map entry
    // and gives its place; the third gives its point on the road.
    EXPECT_EQ(points, (std::vector<MapPoint>{list[1].position, list[2].roadPosition}));

    struct Case {
        int32_t index;
        int result;
        MapPoint expected;
    };
    // Lookup by index also finds the waypoint already started. A bad index leaves the output point
    // at its default, here just past the end and below zero.
    const Case cases[] = {{0, ItineraryResult::Ok, list[0].roadPosition},
                          {1, ItineraryResult::Ok, list[1].position},
                          {2, ItineraryResult::Ok, list[2].roadPosition},
                          {3, ItineraryResult::NoSuchWaypoint, {}},
                          {-1, ItineraryResult::NoSuchWaypoint, {}}};
    for (const Case& c : cases) {
        MapPoint out;
        EXPECT_EQ(itinerary->waypointPosition(c.index, out), c.result) << c.index;
        EXPECT_EQ(out, c.expected) << c.index;
    }

    // Adventure mode follows no roads: the places themselves.
    itineraryHost.adventure = true;
    itinerary->computePreview("trip", 7, list);
    ASSERT_EQ(itinerary->preview()->state, PreviewState::Adventure);
    // Emptied first, so that the points of the earlier call cannot mix with the new ones.
    points.clear();
    itinerary->collectRemainingPoints(points);
    EXPECT_EQ(points, (std::vector<MapPoint>{list[1].position, list[2].position}));
}

TEST_F(ItineraryTest, ANextLegWaitsWhileTheWorkerComputes) {
    itinerary->computePreview("trip", 7, {waypoint(0, 1), waypoint(2, 2), waypoint(5, 3)});
    ASSERT_TRUE(finder->waitForWorker(30000));
    finder->step(100);
    ASSERT_EQ(itineraryHost.events.back().first, kEventItineraryRouteUpdate);
    // The state is set by hand to look like a running computation, which avoids a race with the
    // real worker. computeNextLeg() must then refuse, and accept again as soon as the state is
    // idle.
    finder->worker().setState(SearchState::Running);
    EXPECT_FALSE(itinerary->computeNextLeg()) << "the request must not change under a computation";
    finder->worker().setState(SearchState::Idle);
    EXPECT_TRUE(itinerary->computeNextLeg());
    EXPECT_EQ(itinerary->discardPreview(), ItineraryResult::Ok) << "cancels the leg being computed";
    // Even a cancelled leg may still be in the worker's hands, so the test waits for it before the
    // finder is torn down.
    ASSERT_TRUE(finder->waitForWorker(30000));
}

// Seconds are cut to whole minutes, not rounded: 599 s is 9 min 59 s and gives "09 min", and 3725
// s is 1 h 2 min 5 s and gives "01h:02min". Below one minute the text says so instead of showing
// zero. The length 1500 is in metres and reads "1.5 km".
TEST(ItineraryText, LengthAndTime) {
    struct Case {
        int32_t seconds;
        const char* time;
    };
    for (const Case c : {Case{59, "< 1 min"}, Case{599, "09 min"}, Case{3725, "01h:02min"}}) {
        EXPECT_EQ(Itinerary::lengthAndTimeText(1500, c.seconds, ""), "1.5 km " + std::string(c.time)) << c.seconds;
    }
}

}  // namespace
}  // namespace korvel::test
