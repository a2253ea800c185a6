// The traffic light bar: its geometry, the time texts and light colours,
// the events ahead of a real route, the progress gauge and the import that
// reports through a progress record.
#include "core/threading/ProgressJob.h"
#include "graphics/canvas/PixelRules.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RoutingFixture.h"
#include "navigation/session/RouteFollower.h"
#include "navigation/traffic/TrafficControl.h"
#include "screens/map/TrafficLightIcon.h"
#include "ui/UiFixtures.h"

namespace korvel::test {
namespace {

using TrafficLightIconTest = UiTest;

// The map screen, holding the bar at its left edge.
class BarScreen : public ProbeDialog {
public:
    explicit BarScreen(int barWidth) : ProbeDialog("map"), barWidth_(barWidth) { addChild(&bar); }
    // The bar leaves the child list before it is destroyed as a member, ahead of the dialog's own
    // destructor.
    ~BarScreen() override { removeAllChildren(); }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        // The bar takes the full height but only its own width. The right edge is inclusive, hence
        // the - 1: a width of 60 covers columns 0 to 59.
        bar.layout(Rect{r.left, r.top, r.left + barWidth_ - 1, r.bottom}, canvas);
    }
    TrafficLightIcon bar;

private:
    int barWidth_;
};

// Icons and lights come in fixed picture sizes, so they grow in steps: a width of 60 gives icons
// of 48, and 100 gives 64. The bar, the radii and the text have sizes of their own for each width.
TEST_F(TrafficLightIconTest, GeometryFollowsTheWidth) {
    struct Case {
        int width, icon, light, barWidth, lightRadius, gaugeRadius, text;
    };
    for (const Case& c :
         {Case{60, 48, 24, 7, 13, 20, 19}, Case{17, 16, 16, 1, 9, 14, 6}, Case{100, 64, 48, 11, 25, 40, 25}}) {
        TestScreen screen(240, 320);
        auto* map = new BarScreen(c.width);
        screen.show(map);
        const TrafficLightIcon& bar = map->bar;
        EXPECT_EQ(bar.iconSize(), c.icon) << c.width;
        EXPECT_EQ(bar.lightSize(), c.light) << c.width;
        EXPECT_EQ(bar.shapeRect().right - bar.shapeRect().left + 1, c.barWidth) << c.width;
        // Integer division leaves the odd column on the right: (60 - 7) / 2 = 26 columns before
        // the bar and 27 after it.
        EXPECT_EQ(bar.shapeRect().left, (c.width - c.barWidth) / 2) << "centred at " << c.width;
        EXPECT_EQ(bar.lightRadius(), c.lightRadius) << c.width;
        EXPECT_EQ(bar.gaugeRadius(), c.gaugeRadius) << c.width;
        EXPECT_EQ(bar.textSize(), c.text) << c.width;
        EXPECT_EQ(bar.rowPitch(), bar.iconSize() + bar.textSize() + bar.rowGap()) << c.width;
    }
}

// Seconds are rounded to the nearest minute, with one minute as the least, which also covers
// negative times. 89 + 30 = 119 still gives one minute and 90 + 30 = 120 gives two. At 3570 the
// rounded value reaches 60 minutes and the text changes to hours, which are rounded as well: 5400
// seconds are one and a half hours and show as 2h.
TEST(TrafficLightTexts, TimeAheadAndLightOfALevel) {
    const std::pair<int, const char*> times[] = {{0, "01'"},    {29, "01'"},  {89, "01'"},  {90, "02'"},
                                                 {3569, "59'"}, {3570, "1h"}, {5400, "2h"}, {-40, "01'"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(TrafficLightIcon::timeText(seconds), text) << seconds;
    // The light does not rise steadily with the level: 5 falls back to light 1 between levels that
    // give 2. A simple threshold could not replace this mapping.
    const int lights[] = {0, 0, 1, 2, 2, 1, 2, 2};
    for (uint32_t level = 0; level < 8; ++level) EXPECT_EQ(TrafficLightIcon::lightIndex(level), lights[level]) << level;
    // 54 lies between two steps and gives 48; values beyond either end are held at 16 and 128.
    EXPECT_EQ(TrafficLightIcon::sizeStep(54), 48);
    EXPECT_EQ(TrafficLightIcon::sizeStep(10), 16);
    EXPECT_EQ(TrafficLightIcon::sizeStep(500), 128);
}

// A straight road of six nodes; routes run from node 0 to node 5.
class TrafficOnRouteTest : public UiTest {
protected:
    // The steps depend on each other: the map file is written before the scan finds it, the finder
    // needs the scanned registry, and the traffic control needs the finder's routing. The segments
    // exist only once a route has been computed, so the guidance is pointed at one last.
    void SetUp() override {
        UiTest::SetUp();
        for (int row = 0; row < 6; ++row) map.addNode(0, row);
        for (uint32_t n = 0; n < 5; ++n) {
            TestRoad road;
            road.from = n;
            road.to = n + 1;
            road.timeCode = 60;  // a minute a link
            map.addRoad(road);
        }
        ASSERT_TRUE(map.write(maps.mapPath("line.map")));
        ASSERT_EQ(maps.scan(), 1);
        finder = std::make_unique<RouteFinder>(maps.registry(), host);
        follower = std::make_unique<RouteFollower>(*finder, guidance);
        traffic = std::make_unique<TrafficControl>(finder->trafficRouting());
        host.fixInfo.quality = -1;
        finder->setOrigin(pickAtNode(*maps.entry(0), 0));
        finder->setDestinationRoad(pickAtNode(*maps.entry(0), 5));
        ASSERT_EQ(finder->computeRoute(false), 0u);
        // computeRoute leaves the work to a worker. The worker must finish and the follower take a
        // step before the current route is read.
        ASSERT_TRUE(finder->waitForWorker(30000));
        follower->step(100, host.fixInfo);
        ASSERT_NE(finder->currentRoute(), nullptr);
        guidance.flags = 1;
        // The vehicle stands on the first segment, so an event there is not ahead of it.
        guidance.segment = segment(0);
    }
    // Users go before what they use: the traffic control works on the finder's routing and the
    // follower holds the finder itself.
    void TearDown() override {
        traffic.reset();
        follower.reset();
        finder.reset();
        UiTest::TearDown();
    }
    // Counts from 0 at the head of the route and returns null past its end. The segment belongs to
    // the current route.
    const RouteSegment* segment(int n) {
        const RouteSegment* s = finder->currentRoute()->head();
        while (s && n-- > 0) s = s->next;
        return s;
    }
    // The segment number must lie on the route, since its result is used without a null test. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void addTraffic(int n, uint32_t severity) {
        auto event = std::make_unique<TrafficEvent>();
        event->severity = severity;
        event->cost = 10;
        // The greatest 32-bit value, so the event does not run out during the test.
        event->endTime = 0xFFFFFFFF;
        ASSERT_EQ(traffic->addTrafficSegment(*maps.entry(0), segment(n)->elementId(), std::move(event)), 1);
    }

    TestMap map;
    TestMaps maps;
    RecordingHost host;
    FakeGuidance guidance;
    std::unique_ptr<RouteFinder> finder;
    std::unique_ptr<RouteFollower> follower;
    std::unique_ptr<TrafficControl> traffic;
};

TEST_F(TrafficOnRouteTest, EventsAheadStandOnTheBarAndSetTheLight) {
    // A bar 60 wide uses icons of 48, so only that size is supplied. The levels 0, 3 and 5 have
    // pictures, and other levels must make do with one of them.
    const std::vector<tools::ZbiEntrySpec> icons = {{"favorites/48/traffic_0", squarePng(48)},
                                                    {"favorites/48/traffic_3", squarePng(48)},
                                                    {"favorites/48/traffic_5", squarePng(48)}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::buildZbi(icons, tools::ZbiInfoSpec{}, bytes, error)) << error;
    ZbiArchive iconArchive;
    ASSERT_TRUE(iconArchive.open(writeFile(dir.file("icons.zbi"), bytes)));
    cache.setImagesArchive(&iconArchive);

    TestScreen screen(240, 400);
    auto* screenDialog = new BarScreen(60);
    screen.show(screenDialog);
    TrafficLightIcon& bar = screenDialog->bar;
    bar.attach(finder.get());
    addTraffic(0, 3);  // under the vehicle: passed over
    addTraffic(2, 3);
    addTraffic(4, 7);  // above the last icon's level: the last icon
    ASSERT_EQ(traffic->applyTraffic(), 1);
    screen.tick();
    screen.flush();
    // Three events were added, but the one on segment 0 is passed over, which leaves those on
    // segments 2 and 4.
    ASSERT_EQ(bar.shownTexts().size(), 2u);
    EXPECT_EQ(bar.worstLevel(), 2) << "level 3 among the counted entries";

    guidance.flags = 0x21;  // guidance without an active route
    bar.invalidate();
    screen.flush();
    EXPECT_TRUE(bar.shownTexts().empty());
    EXPECT_EQ(bar.worstLevel(), 0);

    // The bar leaves the route finder's listeners with the screen.
    screen.destroyAll();
    EXPECT_EQ(traffic->applyTraffic(), 1);
    // The icon archive is a local of this test, so the cache drops its pictures and returns to the
    // fixture's archive before the local is destroyed.
    cache.purge();
    cache.setImagesArchive(&archive);
}

TEST_F(TrafficLightIconTest, GaugeFillsWithTheProgress) {
    UIScheme& scheme = UIScheme::current();
    const UIScheme saved = scheme;
    scheme.ProgressBarProgressColor = 0xFF20C020;
    scheme.TrafficBarShapeColor = 0xFF606060;
    // The screen holds 16-bit pixels, so the scheme's colour is packed the same way before the two
    // are compared.
    const uint16_t progress = uint16_t(packColor(scheme.ProgressBarProgressColor));
    struct Case {
        int percent;
        bool circleTopFilled;
        const char* why;
    };
    for (const Case& c : {Case{100, true, "full gauge"}, Case{0, false, "only the lowest row"}}) {
        TestScreen screen(240, 320);
        auto* map = new BarScreen(60);
        screen.show(map);
        TrafficLightIcon& bar = map->bar;
        bar.setProgress(c.percent);
        bar.invalidate();
        screen.flush();
        const Rect& s = bar.shapeRect();
        const int cx = (s.left + s.right) / 2;
        EXPECT_EQ(screen.pixel(cx, s.bottom), progress) << c.why;
        // At 0 percent the lowest row alone is filled, so the row above it separates an empty
        // gauge from a full one.
        EXPECT_EQ(screen.pixel(cx, s.bottom - 1) == progress, c.percent == 100) << c.why;
        // The circle lies around the top end of the bar. With a radius of 20 the two probes are 17
        // rows above and 19 rows below that end, just inside its edge.
        EXPECT_EQ(screen.pixel(cx + 1, s.top - bar.gaugeRadius() + 3) == progress, c.circleTopFilled) << c.why;
        EXPECT_EQ(screen.pixel(cx + 1, s.top + bar.gaugeRadius() - 1) == progress, c.circleTopFilled) << c.why;
    }
    // The scheme is shared, so changed colours would reach later tests. The checks above are
    // EXPECTs, which run on to this line after a failure; an ASSERT would return before it.
    scheme = saved;
}

TEST_F(TrafficLightIconTest, PressedBarShowsThePressedBackground) {
    UIScheme& scheme = UIScheme::current();
    const UIScheme saved = scheme;
    scheme.TrafficBarBkColor = 0xFFF0F0F0;
    scheme.TrafficBarPressedColor = 0xFF63C740;
    TestScreen screen(240, 320);
    auto* map = new BarScreen(60);
    screen.show(map);
    screen.flush();
    // Column 10 is plain background: the bar shape at this width begins at column 26, and the
    // lights around its middle do not reach that far left.
    EXPECT_EQ(screen.pixel(10, 200), uint16_t(packColor(scheme.TrafficBarBkColor)));
    map->bar.setPressed(true);
    map->bar.invalidate();
    screen.flush();
    EXPECT_EQ(screen.pixel(10, 200), uint16_t(packColor(scheme.TrafficBarPressedColor)));
    scheme = saved;
}

TEST_F(TrafficLightIconTest, ImportKeepsTheGaugeUntilItEnds) {
    TestScreen screen(240, 320);
    auto* map = new BarScreen(60);
    screen.show(map);
    TrafficLightIcon& bar = map->bar;
    // The bar takes over the record's values while the screen ticks, so each write below is
    // followed by ticks before it is checked.
    auto tickPast = [&] {
        for (int i = 0; i < 4; ++i) screen.tick();
    };
    std::shared_ptr<ProgressJob> import = bar.importView();
    bar.startProgress();
    // Stopping hides the gauge at once, but the import's record is not done, so the next ticks
    // bring the gauge back.
    bar.stopProgress();
    EXPECT_FALSE(bar.progressShown());
    import->progress = 42.7f;
    tickPast();
    EXPECT_TRUE(bar.progressShown()) << "the import still runs";
    // The fraction is cut off, not rounded: 42.7 gives 42.
    EXPECT_EQ(bar.progressPercent(), 42);
    import->done = true;
    tickPast();
    EXPECT_FALSE(bar.progressShown());
    // A record outliving the bar takes the worker's writes harmlessly.
    std::shared_ptr<ProgressJob> late = bar.importView();
    screen.destroyAll();
    late->progress = 80;
    late->done = true;
}

}  // namespace
}  // namespace korvel::test
