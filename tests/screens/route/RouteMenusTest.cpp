// The road block and alternative route menus and the road book over the
// real route finder on the demo card (Ruggell to Balzers): the captions and
// the metres each entry blocks in both unit systems, back to the map before
// the detour, a detour that avoids what was blocked, the original-route
// item, and the book's entries, distances and passed maneuvers.
#include "core/text/DistanceText.h"
#include "fakes/FakeMenuHost.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadForms.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteManeuvers.h"
#include "navigation/routing/RoutingFixture.h"
#include "navigation/session/RouteFollower.h"
#include "navigation/traffic/TrafficControl.h"
#include "screens/menus/MenuHost.h"
#include "screens/route/AlternativeRouteMenuDialog.h"
#include "screens/route/RoadBlockMenuDialog.h"
#include "screens/route/RoadBookDialog.h"
#include "screens/route/RoadBookRowRenderer.h"
#include "screens/route/RouteRoadRowRenderer.h"
#include "screens/route/RouteRoadsDialog.h"
#include "screens/settings/SettingsFixture.h"
#include "ui/KeyCodes.h"

#include <algorithm>
#include <vector>

namespace korvel {
namespace {

// Runs the road block menu, the alternative route menu, the road book and the roads list against a
// real route finder, with this host recording what the screens ask of the program. The fixture
// computes a route, places the vehicle on it through the guidance fake and starts the screens. An
// entry that blocks roads changes the traffic control and sets the finder's worker going, so a
// test waits for the worker and then calls onRouteComputed before it looks at the new route.
// Blocked roads are read back from the traffic snapshot.
class FinderHost : public test::FakeMenuHost {
public:
    RouteFinder* routeFinder() override { return finder; }
    RoadBlockPort* roadBlocks() override { return trafficControl; }
    void showManeuver(const RouteSegment* segment) override { shown.push_back(segment); }
    void returnToMap() override { ++returnsToMap; }
    // Only the title is recorded. Returning null means that there is no details screen to show, so
    // the list that asked has to cope with that and stay on top.
    UIDialog* createTrafficDetails(const TrafficEvent& event) override {
        trafficShown.push_back(event.title);
        return nullptr;
    }
    RouteFinder* finder = nullptr;
    TrafficControl* trafficControl = nullptr;
    // The segments belong to the route and are not owned here. A null entry is a valid record: the
    // start of the road book shows no segment.
    std::vector<const RouteSegment*> shown;
    std::vector<std::string> trafficShown;
    int returnsToMap = 0;
};

// The map registry is costly to fill and is shared by the whole suite, while the finder, the
// follower and the traffic control are made anew for each test. That keeps blocked roads and
// alternative routes of one test out of the next.
struct RouteMenusTest : test::SettingsStoreTest {
    static void SetUpTestSuite() {
        // The registry is built on the environment and the page cache comes before both, so the
        // teardown deletes the three in the opposite order.
        pageCache = new ScopedPageCache();
        environment = new AppEnvironment();
        environment->setRootFolder(test::demoCardFolder());
        registry = new MapRegistry(*environment);
        registry->scanMaps();
    }
    static void TearDownTestSuite() {
        delete registry;
        delete environment;
        delete pageCache;
    }
    void SetUp() override {
        test::SettingsStoreTest::SetUp();
        // A failed assertion leaves SetUp at this point with no finder made, which is why TearDown
        // tests the pointer before it waits.
        ASSERT_EQ(registry->count(), 1) << "the demo card's map is missing";
        finder = std::make_unique<RouteFinder>(*registry, routing);
        // The follower is built on the finder and the traffic control on the finder's traffic
        // routing, so the finder has to exist first and go last.
        follower = std::make_unique<RouteFollower>(*finder, guidance);
        traffic = std::make_unique<TrafficControl>(finder->trafficRouting());
        menus.finder = finder.get();
        menus.trafficControl = traffic.get();
        // The vehicle stands at the start with a good fix, where detours start.
        routing.fixInfo.quality = 3;
        // The same coordinates as the route's origin in freshRoute, so a detour sets out from
        // where the first route began.
        routing.motion = test::pickAt(*registry, 47.2406, 9.5276);
        freshRoute();
        start(menus);
    }
    void TearDown() override {
        screen.destroyAll();
        // A test may end with a detour still being computed. The worker has to finish before the
        // traffic control and the finder it works with are destroyed.
        if (finder) finder->waitForWorker(60000);
        traffic.reset();
        follower.reset();
        finder.reset();
        test::SettingsStoreTest::TearDown();
    }
    // Ruggell to Balzers, the vehicle at a place where a mile and 2000 m end
    // on different roads.
    void freshRoute() {
        finder->setOrigin(test::pickAt(*registry, 47.2406, 9.5276));
        finder->setDestinationRoad(test::pickAt(*registry, 47.0662, 9.5006));
        ASSERT_EQ(finder->computeRouteAndWait(60000), 0u) << finder->lastFailure();
        guidance.segment = finder->currentRoute()->head();
        // Moves the vehicle on until blocks of 1609 m and 2000 m cover different numbers of
        // segments. Where both end in the same segment, a menu that mixed up miles and kilometres
        // would still block the expected count. The loop also stops at the last segment, and the
        // assertion after it then fails.
        while (guidance.segment->next != nullptr && coveredSegments(1609) == coveredSegments(2000)) {
            guidance.segment = guidance.segment->next;
        }
        ASSERT_NE(coveredSegments(1609), coveredSegments(2000)) << "the route must tell the two apart";
    }
    // The segments after the vehicle's that a block of `metres` covers.
    int coveredSegments(uint32_t metres) const {
        int count = 0;
        uint32_t sum = 0;
        // The sum is tested before a segment is added, so the segment in which the block ends
        // counts whole. With 900, 800 and 600 m ahead, 1609 m covers two segments (900, then 1700)
        // and 2000 m covers three (1700 is still short, 2300 is not). A route that ends early
        // gives what is left.
        for (const RouteSegment* s = guidance.segment->next; s != nullptr && sum < metres; s = s->next, ++count) {
            sum += s->lengthMetres;
        }
        return count;
    }
    // The roads blocked, as the map drawing sees them: the vehicle's and
    // those ahead.
    std::vector<LinkKey> blockedLinks() const {
        std::vector<LinkKey> links;
        // There may be no snapshot, which reads as no blocked roads. The shared pointer keeps the
        // snapshot alive while its links are visited.
        if (const std::shared_ptr<const TrafficSnapshot> shown = traffic->trafficSnapshot())
            shown->forEachBlocked([&links](const LinkKey& key, uint32_t) { links.push_back(key); });
        return links;
    }
    int blockedRoads() const { return int(blockedLinks().size()); }
    std::string caption(GridMenuDialog& menu, int command) {
        const IconGridButton* cell = menu.cellByCommand(command);
        // A missing cell yields a text that no caption equals, so the comparison fails with a
        // readable message instead of following a null pointer.
        return cell != nullptr ? cell->caption.text() : std::string("(none)");
    }

    static ScopedPageCache* pageCache;
    static AppEnvironment* environment;
    static MapRegistry* registry;
    // The two fakes are declared ahead of the finder and the follower that are built on them, so
    // they are destroyed after them.
    test::RecordingHost routing;
    test::FakeGuidance guidance;
    std::unique_ptr<RouteFinder> finder;
    std::unique_ptr<RouteFollower> follower;
    std::unique_ptr<TrafficControl> traffic;
    FinderHost menus;
};

ScopedPageCache* RouteMenusTest::pageCache = nullptr;
AppEnvironment* RouteMenusTest::environment = nullptr;
MapRegistry* RouteMenusTest::registry = nullptr;

TEST_F(RouteMenusTest, EachEntryBlocksWhatItsCaptionSaysInEitherUnit) {
    loadTexts({{RoadBlockMenuDialog::kBlockText, "Block"}});
    struct Case {
        const char* units;
        int command;
        const char* caption;
        uint32_t metres;
    };
    // An empty unit setting counts as miles. The metres are the caption's distance cut to whole
    // metres: 3 miles are 4828.03 m and give 4828, 100 yards are 91.44 m and give 91.
    const Case cases[] = {
        {"kph", 10002, "Block 2000 m", 2000},
        {"mph", 10002, "Block 1 mile", 1609},
        {"", 10003, "Block 3 miles", 4828},
        {"mph", 10000, "Block 100 yd", 91},
    };
    for (const Case& c : cases) {
        freshRoute();
        // The one added is the vehicle's own segment, which is blocked too but which
        // coveredSegments leaves out. The count has to follow freshRoute, since that moves the
        // vehicle.
        const int expected = coveredSegments(c.metres) + 1;
        setSetting("DistanceUnits", c.units);
        auto* menu = new RoadBlockMenuDialog(context(), menus);
        screen.show(menu);
        EXPECT_EQ(caption(*menu, c.command), c.caption) << c.units;
        // The host counts over all rounds of the loop, so only the difference tells what this
        // entry did.
        const int returns = menus.returnsToMap;
        menu->activateItem(c.command);
        EXPECT_EQ(menus.returnsToMap, returns + 1) << "back to the map before the detour";
        // Blocks must not pile up from round to round: the last case covers 91 m right after one
        // of 4828 m, and roads left over from that would raise the count.
        EXPECT_EQ(blockedRoads(), expected) << c.caption;
        // The next round sets a new origin and destination on the same finder, so the detour
        // started here has to be done by then.
        ASSERT_TRUE(finder->waitForWorker(60000));
        screen.closeToRoot();
    }
}

TEST_F(RouteMenusTest, TheDetourAvoidsTheBlockedRoads) {
    setSetting("DistanceUnits", "kph");
    auto* menu = new RoadBlockMenuDialog(context(), menus);
    screen.show(menu);
    menu->activateItem(10001);
    ASSERT_TRUE(finder->waitForWorker(60000));
    // The test makes this call itself once the worker is done; the route read below is the detour
    // only after it.
    finder->onRouteComputed();
    const std::vector<LinkKey> blocked = blockedLinks();
    ASSERT_FALSE(blocked.empty());
    ASSERT_NE(finder->currentRoute(), nullptr);
    int avoided = 0;
    // The check starts after the head. The vehicle's own road is among the blocked ones, yet the
    // detour cannot help setting out on it.
    for (const RouteSegment* s = finder->currentRoute()->head()->next; s != nullptr; s = s->next) {
        EXPECT_EQ(std::count(blocked.begin(), blocked.end(), LinkKey{s->elementId(), s->map}), 0)
            << "segment " << s->sequence;
        ++avoided;
    }
    // Guards against an empty pass: a detour of a single segment would skip the loop and prove
    // nothing.
    EXPECT_GT(avoided, 0);
}

TEST_F(RouteMenusTest, TheOriginalRouteItemWaitsForAnotherRoute) {
    auto* menu = new AlternativeRouteMenuDialog(context(), menus);
    screen.show(menu);
    EXPECT_EQ(menu->cellByCommand(AlternativeRouteMenuDialog::kAvoidTraffic), nullptr) << "no traffic feature";
    ASSERT_NE(menu->cellByCommand(AlternativeRouteMenuDialog::kOriginalRoute), nullptr);
    // The item is in the menu from the start but disabled, since the route in use is still the
    // original one.
    EXPECT_FALSE(menu->cellByCommand(AlternativeRouteMenuDialog::kOriginalRoute)->hasFlag(kFlagEnabled));
    menu->activateItem(AlternativeRouteMenuDialog::kAnotherRoute);
    EXPECT_EQ(menus.returnsToMap, 1);
    ASSERT_TRUE(finder->waitForWorker(60000));
    finder->onRouteComputed();
    // Asking for another route raises the request's index from 0, the original, to 1, the first
    // alternative.
    EXPECT_EQ(finder->request().alternativeIndex, 1u);
    auto* again = new AlternativeRouteMenuDialog(context(), menus);
    screen.show(again);
    EXPECT_TRUE(again->cellByCommand(AlternativeRouteMenuDialog::kOriginalRoute)->hasFlag(kFlagEnabled));
}

TEST_F(RouteMenusTest, TheRoadBookListsTheManeuversByRoad) {
    // Back to the start of the route, because freshRoute may have moved the vehicle on; otherwise
    // the first maneuvers could already be passed and the check on entry.ahead would fail.
    guidance.segment = finder->currentRoute()->head();
    auto* book = new RoadBookDialog(context(), menus, finder.get());
    screen.show(book);
    const auto& entries = book->entries();
    ASSERT_GT(entries.size(), 3u);
    EXPECT_TRUE(entries[0]->isStart);
    EXPECT_TRUE(entries[0]->distanceText.empty()) << "the start has no distance";
    bool landstrasse = false;
    for (size_t i = 1; i < entries.size(); ++i) {
        const RoadBookEntry& entry = *entries[i];
        EXPECT_FALSE(entry.isStart);
        EXPECT_TRUE(entry.ahead);
        landstrasse = landstrasse || entry.roadName == "Landstrasse";
        // A maneuver just before a roundabout has no entry of its own.
        const RouteSegment* next = entry.maneuverSegment->next;
        // The maneuver at the destination may have no segment after it, so there is no road form
        // to look at.
        if (next != nullptr) {
            EXPECT_NE(roadFormOf(*next), RoadForm::Roundabout) << entry.roadName;
        }
        EXPECT_FALSE(entry.distanceText.empty());
        EXPECT_FALSE(entry.stretchText.empty());
    }
    EXPECT_TRUE(landstrasse);
}

TEST_F(RouteMenusTest, RoadBookDistancesAreRoundedToTensInBothUnits) {
    EXPECT_EQ(RoadBookEntry::roundedMetres(1234), 1230u);
    // A half goes up: 1235 lies midway between 1230 and 1240 and becomes 1240, while 1234 falls
    // back to 1230.
    EXPECT_EQ(RoadBookEntry::roundedMetres(1235), 1240u);
    const Route& route = *finder->currentRoute();
    const RouteSegment* second = route.head()->next;
    for (const char* units : {"kph", "mph"}) {
        setSetting("DistanceUnits", units);
        RoadBookEntry entry(stepEnd(second), second, false);
        // Without a vehicle segment the distance is the segment's own distance to its maneuver,
        // which is what the expected text is made from.
        entry.updateDistance(nullptr);
        // Rounding is done in metres before the conversion, in miles as well: 1234 m is written as
        // the text for 1230 m, not as a rounded number of miles.
        const MeasureText expected =
            formatDistance(RoadBookEntry::roundedMetres(second->distanceToManeuver), 9, units, getSettingInt("Lang"));
        EXPECT_EQ(entry.distanceText, expected.value + " " + expected.unit) << units;
    }
}

TEST_F(RouteMenusTest, PassedManeuversTurnGreyAndTheStartShowsNoSegment) {
    auto* book = new RoadBookDialog(context(), menus, finder.get());
    screen.show(book);
    const auto& entries = book->entries();
    ASSERT_GT(entries.size(), 3u);
    // The segment after a maneuver's own is the first place where that maneuver lies behind, so
    // entries 0 to 2 are passed and entry 3 is the next one.
    guidance.segment = entries[2]->maneuverSegment->next;
    // The book is already open when the vehicle moves; the new layout makes it compare its entries
    // with the position again.
    screen.relayoutAll();
    EXPECT_FALSE(entries[0]->ahead);
    EXPECT_FALSE(entries[1]->ahead);
    EXPECT_FALSE(entries[2]->ahead);
    EXPECT_TRUE(entries[3]->ahead);
    book->scrollToItem(0);
    // Enter on the start entry still leaves the book for the map, but hands over null, as no
    // maneuver belongs to the start.
    book->handleCommand(ENKey_Enter);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0], nullptr);
    EXPECT_STREQ(screen.top()->getClassName(), "Map");
}

// A roundabout's row keeps its picture and its exit number inside the
// picture column, which every row shares; the distance under the picture is
// written at seven tenths of the room left there.
TEST_F(RouteMenusTest, RoadBookRowsKeepPictureAndExitInsideTheirColumn) {
    auto* book = new RoadBookDialog(context(), menus, finder.get());
    screen.show(book);
    RoadBookEntry* roundabout = nullptr;
    for (const auto& entry : book->entries()) {
        // Only a roundabout has an exit text here, so that text picks the entry out; with several,
        // the last one is used.
        if (!entry->exitText.empty()) roundabout = entry.get();
    }
    ASSERT_NE(roundabout, nullptr) << "the route takes a roundabout";
    int columnRight = -1;
    for (RoadBookEntry* entry : {book->entries()[1].get(), roundabout}) {
        std::unique_ptr<UIRow> made(entry->createRow());
        auto& row = static_cast<RoadBookRowRenderer&>(*made);
        // Binding returns the height the row needs at this width. Bounds include their last pixel,
        // so a row 480 wide ends at 479.
        const int height = row.bindItem(screen.canvas(), 480, 0);
        row.setBounds(0, 0, 479, height - 1);
        const TextLabel& distance = row.distanceLabel();
        const Rect& below = distance.bounds();
        // The height takes one more than the difference because both edges count, and the division
        // drops the fraction: a label 25 pixels high gets size 17, from 1750 / 100.
        EXPECT_EQ(distance.fontSize, (below.bottom - below.top + 1) * 70 / 100) << entry->roadName;
        EXPECT_GE(row.pictureRect().left, 0) << entry->roadName;
        EXPECT_GT(row.pictureRect().top, 0);
        EXPECT_LT(row.pictureRect().bottom, below.top);
        // The first row only sets the column's right edge, with -1 standing for not yet known; the
        // roundabout's row is then held to it.
        if (columnRight >= 0) {
            EXPECT_EQ(below.right, columnRight) << "every row has the same column";
        }
        columnRight = below.right;
        if (entry != roundabout) continue;
        EXPECT_GT(row.exitLabel().bounds().left, row.pictureRect().right);
        EXPECT_LE(row.exitLabel().bounds().right, columnRight) << "the exit number stays in the column";
    }
}

// One row per road of the route; traffic on a road's second segment splits
// it, and every row then keeps the picture column.
TEST_F(RouteMenusTest, TheRoadsListHasOneRowPerRoadSplitByTraffic) {
    const auto roads = RouteRoadsDialog::buildRoads(*finder->currentRoute(), traffic->trafficSnapshot().get());
    ASSERT_GT(roads.size(), 3u);
    const RouteSegment* expectedFirst = finder->currentRoute()->head();
    const RouteRoadItem* longRoad = nullptr;
    bool landstrasse = false;
    for (const auto& road : roads) {
        // Each road must begin where the one before it ended, from the route's head to the null
        // after the last. So the rows cover the route without a gap or an overlap.
        EXPECT_EQ(road->road, expectedFirst) << "roads follow each other";
        uint32_t length = 0;
        int segments = 0;
        // A road runs from its first segment up to, but not including, nextSegment; the last
        // road's nextSegment is null and ends the walk too.
        for (const RouteSegment* s = road->road; s != road->nextSegment; s = s->next, ++segments) {
            length += s->lengthMetres;
        }
        EXPECT_EQ(road->length, length) << road->roadName;
        EXPECT_FALSE(road->anyTraffic);
        if (road->nextSegment != nullptr) {
            // Name references are compared only between segments of the same map, as a reference
            // means nothing in another. A change of map therefore begins a new road by itself.
            EXPECT_FALSE(road->nextSegment->map == road->road->map &&
                         road->nextSegment->map->readElementNameRef(road->nextSegment->elementId()) ==
                             road->road->map->readElementNameRef(road->road->elementId()))
                << "the next road has another name: " << road->roadName;
        }
        // The split needs a road whose second segment can carry the jam while its first stays
        // free; the first such road is taken.
        if (segments >= 2 && longRoad == nullptr) longRoad = road.get();
        landstrasse = landstrasse || road->roadName == "Landstrasse";
        expectedFirst = road->nextSegment;
    }
    EXPECT_EQ(expectedFirst, nullptr) << "the last road ends the route";
    EXPECT_TRUE(landstrasse);
    ASSERT_NE(longRoad, nullptr) << "some road must span two segments";

    const RouteSegment* second = longRoad->road->next;
    auto jam = std::make_unique<TrafficEvent>();
    jam->severity = 2;
    // The latest possible end time, so that the event cannot run out during the test.
    jam->endTime = UINT32_MAX;
    ASSERT_EQ(traffic->addTrafficSegment(*second->entry, second->elementId(), std::move(jam)), 1);
    // Held in a variable so that the snapshot outlives the rows built from it, which are read in
    // the loop below.
    const std::shared_ptr<const TrafficSnapshot> jammed = traffic->trafficSnapshot();
    const auto split = RouteRoadsDialog::buildRoads(*finder->currentRoute(), jammed.get());
    // One row more: the chosen road is cut just before its jammed second segment and the other
    // roads stay whole.
    EXPECT_EQ(split.size(), roads.size() + 1);
    for (size_t i = 0; i < split.size(); ++i) {
        // This flag speaks for the list, not for the row: it is set even on rows without traffic,
        // so that they all leave room for the picture column.
        EXPECT_TRUE(split[i]->anyTraffic);
        if (split[i]->road != longRoad->road) continue;
        EXPECT_EQ(split[i]->nextSegment, second);
        EXPECT_TRUE(split[i]->trafficIconName.empty());
        // Makes sure that the second half exists before it is read at i + 1.
        ASSERT_LT(i + 1, split.size());
        EXPECT_EQ(split[i + 1]->road, second);
        // The number in the picture's name is the event's severity, 2 here.
        EXPECT_EQ(split[i + 1]->trafficIconName, "traffic_2");
        EXPECT_EQ(split[i + 1]->roadName, split[i]->roadName);
    }
}

// Choosing a road opens the details of the traffic on it; a road without
// traffic opens nothing.
TEST_F(RouteMenusTest, ChoosingARoadWithTrafficOpensItsDetails) {
    const RouteSegment* jammed = finder->currentRoute()->head()->next;
    ASSERT_NE(jammed, nullptr);
    auto jam = std::make_unique<TrafficEvent>();
    jam->kind = 3;
    jam->title = "Queue at the bridge";
    jam->endTime = UINT32_MAX;
    ASSERT_EQ(traffic->addTrafficSegment(*jammed->entry, jammed->elementId(), std::move(jam)), 1);
    auto* list = new RouteRoadsDialog(context(), menus, finder.get(), traffic.get());
    screen.show(list);
    const auto& roads = list->roads();
    int withTraffic = -1, without = -1;
    // Each index ends on the last row of its kind, or stays -1 where there is none, which the two
    // assertions then catch.
    for (size_t i = 0; i < roads.size(); ++i) (roads[i]->traffic != nullptr ? withTraffic : without) = int(i);
    ASSERT_GE(withTraffic, 0);
    ASSERT_GE(without, 0);

    list->scrollToItem(without);
    list->handleCommand(ENKey_Enter);
    EXPECT_TRUE(menus.trafficShown.empty());
    list->scrollToItem(withTraffic);
    list->handleCommand(ENKey_Enter);
    ASSERT_EQ(menus.trafficShown.size(), 1u);
    EXPECT_EQ(menus.trafficShown[0], "Queue at the bridge");
    EXPECT_EQ(screen.top(), list) << "no details screen here: the list stays";
}

// Driven roads are grey and take no tick; the right soft key with nothing
// ticked changes nothing, with a road ticked it blocks that road and the
// new route keeps off it.
TEST_F(RouteMenusTest, TheRoadsListBlocksOnlyTickedRoadsAhead) {
    loadTexts({{RouteRoadsDialog::kTitleText, "Avoid roads"}, {RouteRoadsDialog::kApplyText, "Avoid"}});
    auto* list = new RouteRoadsDialog(context(), menus, finder.get(), traffic.get());
    // The roads are there once the list is constructed, so the vehicle can be put on the third of
    // them before the list is shown.
    const auto& roads = list->roads();
    ASSERT_GT(roads.size(), 4u);
    guidance.flags = MonitorState::OnRoute;
    guidance.segment = roads[2]->road;
    screen.show(list);
    EXPECT_EQ(list->headerBar.title(), "Avoid roads");
    // The road being driven counts as driven: with the vehicle on road 2, rows 0 to 2 are off and
    // row 3 is the first that can be ticked.
    for (size_t i = 0; i < roads.size(); ++i) EXPECT_EQ(roads[i]->enabled, i <= 2 ? 0 : 1) << i;

    std::unique_ptr<UIRow> row(roads[1]->createRow());
    row->bindItem(screen.canvas(), 480, 40);
    row->setBounds(0, 0, 479, 39);
    // The row is made outside the list, so the test marks it as selected itself before it sends
    // the check box key.
    row->setFlag(kFlagSelected, true);
    row->handleEvent(kEventKindKeyUp, GenericSelectionRowRenderer::kCheckBoxCode);
    EXPECT_FALSE(roads[1]->ticked()) << "a driven road takes no tick";
    EXPECT_EQ(static_cast<RouteRoadRowRenderer&>(*row).nameLabel().text(), roads[1]->roadName);

    // Holding the old route keeps its segments alive for the rows that point into them, and lets
    // the pointer comparison show that no new route was made.
    const std::shared_ptr<const Route> before = finder->currentRoute();
    list->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen.top(), list) << "nothing ticked: the list stays";
    EXPECT_EQ(blockedRoads(), 0);
    EXPECT_EQ(finder->currentRoute(), before);

    RouteRoadItem& avoided = *roads[3];
    // The links are copied before the block, so they can be compared with the new route whatever
    // becomes of the old one.
    std::vector<LinkKey> links;
    for (const RouteSegment* s = avoided.road; s != avoided.nextSegment; s = s->next) {
        links.push_back(LinkKey{s->elementId(), s->map});
    }
    avoided.selection.set(true, false);
    const int returns = menus.returnsToMap;
    list->handleCommand(ENKey_Soft2);
    EXPECT_EQ(menus.returnsToMap, returns + 1);
    // Exactly the ticked road's segments; unlike the road block menu, the vehicle's own road is
    // not added.
    EXPECT_EQ(blockedRoads(), int(links.size()));
    ASSERT_TRUE(finder->waitForWorker(60000));
    finder->onRouteComputed();
    ASSERT_NE(finder->currentRoute(), nullptr);
    // The head is checked as well, because the road the vehicle starts on was not blocked this
    // time.
    for (const RouteSegment* s = finder->currentRoute()->head(); s != nullptr; s = s->next) {
        const LinkKey key{s->elementId(), s->map};
        EXPECT_EQ(std::find(links.begin(), links.end(), key), links.end()) << "segment " << s->sequence;
    }
}

}  // namespace
}  // namespace korvel
