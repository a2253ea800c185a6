// The map screen on the demo card's map and template: its layout per mode at the
// supported screen sizes, the position cursor, the pen and the held
// actions of the map pane, the frame copy and what the teardown stores.
#include "fakes/FakeMapScreenHost.h"
#include "fakes/FakeMapViewHost.h"
#include "map/JunctionLaneWriter.h"
#include "map/MapWriter.h"
#include "mapdata/LaneInfoList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/RouteSegment.h"
#include "navigation/guidance/JunctionLanes.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/TrafficRouting.h"
#include "navigation/traffic/TrafficControl.h"
#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/map/MapDialog.h"
#include "screens/map/RoutingConfirmationDialog.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/input/GestureStroke.h"

#include "core/text/LanguageTable.h"
#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"
#include "mapdata/PoiVisibility.h"

#include "support/FakeClock.h"
#include "ui/UiFixtures.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

namespace korvel::test {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

// Keeps what the screen stores and hears the countries it announces.
struct StoringScreenHost : FakeMapScreenHost {
    StoredMapView storedView() override { return view; }
    void storeView(const StoredMapView& stored) override { view = stored; }
    void storeRouteOrigin(MapPoint stored) override { origin = stored; }
    std::vector<std::string> shownFields(HudFieldSet set) override { return fields[set]; }
    void storeShownFields(HudFieldSet set, const std::vector<std::string>& names) override { fields[set] = names; }
    bool automaticLight() override { return automatic; }
    int speakerVolume() override { return volume; }
    void setSpeakerVolume(int level) override { volume = level; }
    RouteChoices routeChoices() override { return choices; }
    void storeRouteChoices(const RouteChoices& stored) override { choices = stored; }
    void countryChanged(uint16_t country) override { countries.push_back(country); }
    void sendLocation(const std::string& name, MapPoint place) override { sent.push_back({name, place}); }

    StoredMapView view;
    MapPoint origin{0, 0};
    std::map<HudFieldSet, std::vector<std::string>> fields;
    bool automatic = false;
    int volume = -1;
    RouteChoices choices;
    std::vector<uint16_t> countries;
    std::vector<std::pair<std::string, MapPoint>> sent;
};

// The vehicle the frames draw is where the test puts it.
struct PlainHost : test::FakeMapViewHost {
    MatchRecord vehicle() const override { return car; }
    void placeCar(MapPoint at) {
        std::lock_guard<platform::RecursiveLock> lock(applicationLock());
        car.state = MatchRecord::kFree;
        car.position = at;
    }
    MatchRecord car;
};

class MapDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!std::filesystem::exists(kCard + "/data/day.xml")) GTEST_SKIP() << "demo card not built";
        ASSERT_TRUE(map_.open(kCard + "/maps/LIE_OSM.map")) << map_.lastError();
        setToolkitEnvironment(&host);
        host.settings = {{"DistanceUnits", "kph"}};
        screenHost.fields = {{HudFieldSet::FreeRoad, {"Speed", "Hour"}},
                             {HudFieldSet::Navigation, {"TimeDestination", "DistanceDestination"}}};
        // The screens start at a stored view next to the world's origin.
        screenHost.view.centre = {-1, -1};
    }
    void TearDown() override {
        screen.reset();
        UiTest::TearDown();
    }
    // A screen of the size with the map screen as its root.
    MapDialog& open(int width, int height, bool stretch = false) {
        screen.reset();
        screen = std::make_unique<TestScreen>(width, height);
        screen->canvas().dpi = dpi;
        MapDialogSetup setup;
        setup.host = &viewHost;
        setup.menuHost = menus;
        setup.places = menus;
        setup.screenHost = &screenHost;
        setup.stack = screen.get();
        setup.templatePath = kCard + "/data/day.xml";
        setup.stretchMap = stretch;
        setup.maps = {&map_};
        setup.fixSample = [this] { return fix; };
        setup.autoZoomRules = {{0, 50, 3.0f}, {51, 0xFFFFFFFF, 6.0f}};
        setup.playOnOffWarning = playOnOffWarning;
        setup.drawBuildingsWithFix = drawBuildingsWithFix;
        setup.minIconSizeMm = minIconSizeMm;
        setup.elevation = elevation;
        setup.cursorMode = cursorMode;
        std::string error;
        std::unique_ptr<MapDialog> dialog = MapDialog::create(setup, error);
        EXPECT_TRUE(dialog) << error;
        MapDialog* raw = dialog.release();
        screen->makeRoot(raw, false);
        screen->flush();
        return *raw;
    }

    // Runs stack ticks a tick period apart, flushing the screen after each.
    void ticks(test::FakeClock& clock, int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(TickReceiver::kTickPeriod);
            screen->tick();
            screen->flush();
        }
    }
    // Waits until the view drew a frame after `before` and is idle.
    static bool drawnAfter(MapView& view, uint64_t before, int timeoutMs = 60000) {
        const auto done = [&] { return view.framesDrawn() > before && view.state() == MapView::Idle; };
        for (int i = 0; i < timeoutMs / 10 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    static void waitIdle(MapView& view) {
        for (int i = 0; i < 6000 && view.state() != MapView::Idle; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The box of the screen pixels the car's arrow covers as painted: those
    // that change when the pane is painted without it.
    Rect arrowBox(MapDialog& map) {
        MapPane& pane = map.pane();
        waitIdle(map.mapView());
        const Rect r = pane.bounds();
        pane.invalidate();
        screen->flush();
        std::vector<uint16_t> with;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) with.push_back(screen->pixel(x, y));
        const int kind = pane.arrow().kind;
        pane.setArrowKind(0);
        screen->flush();
        Rect box{r.right, r.bottom, r.left, r.top};
        size_t i = 0;
        for (int y = r.top; y <= r.bottom; ++y) {
            for (int x = r.left; x <= r.right; ++x) {
                if (with[i++] == screen->pixel(x, y)) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
        pane.setArrowKind(kind);
        screen->flush();
        return box;
    }

    // Shows the view there and waits until its frame is drawn. A request
    // that aborts a frame being drawn leaves the new view to the settle
    // timer, which these tests do not run: an idle view is asked again.
    bool showView(MapDialog& map, MapPoint centre, float scale) {
        MapView& view = map.mapView();
        map.pane().setView(centre.x, centre.y, scale, 0, true);
        auto shown = [&] {
            return view.state() == MapView::Idle && view.drawnScale == scale && view.drawnCentre == centre;
        };
        for (int i = 0; i < 500 && !shown(); ++i) {
            if (i % 10 == 0 && view.state() == MapView::Idle) view.requestRedraw(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return shown();
    }

    FakeToolkitEnvironment host;
    StoringScreenHost screenHost;
    PlainHost viewHost;
    // The map screen's menu host.
    test::FakeMenuHost* menus = &test::testHosts().menu;
    PositionSample fix;
    bool playOnOffWarning = true;
    bool drawBuildingsWithFix = true;
    float minIconSizeMm = 5.0f;
    int elevation = 0;
    bool cursorMode = false;
    int dpi = 120;
    ScopedPageCache cache_;
    MapFile map_;
    std::unique_ptr<TestScreen> screen;
};

// Whether a tap at the point lands on one of the pane's controls rather than
// on the map.
bool onAControl(const MapPane& pane, UIPoint p) {
    for (int i = 0; i < MapPane::kButtonCount; ++i) {
        if (pane.button(i).isVisible() && pane.button(i).bounds().contains(p)) return true;
    }
    return pane.roundSign().isVisible() && pane.roundSign().bounds().contains(p);
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The maneuver picture's side in the navigation layout: what the sign's
// share of the screen leaves after the border, the bottom pad, the margins,
// the separator and the distance lines (a quarter of the space).
TEST_F(MapDialogTest, ManeuverPictureSidePerSize) {
    struct Case {
        int width, height, side;
    };
    for (const Case& c :
         {Case{800, 480, 85}, Case{480, 272, 44}, Case{320, 240, 38}, Case{480, 800, 127}, Case{240, 320, 47}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MapDialog& map = open(c.width, c.height);
        map.navigationActive = true;
        map.applyEvent(MapScreenEvent::NavigationStarted);
        const Rect& picture = map.maneuverSign().icon().bounds();
        EXPECT_EQ(picture.right - picture.left + 1, c.side);
        EXPECT_EQ(picture.bottom - picture.top + 1, c.side);
    }
}

TEST_F(MapDialogTest, LayoutPerModeAtEverySize) {
    const std::pair<int, int> sizes[] = {{800, 480}, {480, 800}, {480, 272}, {320, 240}, {240, 320}};
    for (const auto& [w, h] : sizes) {
        MapDialog& map = open(w, h);
        const Rect whole{0, 0, w - 1, h - 1};
        const bool landscape = w > h;
        for (const bool navigation : {false, true}) {
            map.navigationActive = navigation;
            map.applyEvent(navigation ? MapScreenEvent::NavigationStarted : MapScreenEvent::NavigationStopped);
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (navigation ? " navigating" : " free"));
            const Rect bar = map.actionBar().bounds();
            const Rect fields = map.togglerSetPane().bounds();
            const Rect pane = map.mapRect();
            std::vector<const UIElement*> shown;
            for (const UIElement* e : std::initializer_list<const UIElement*>{
                     &map.actionBar(), &map.togglerSetPane(), &map.nextStreetPane(), &map.maneuverSign()}) {
                if (e->isVisible()) shown.push_back(e);
            }
            for (size_t i = 0; i < shown.size(); ++i) {
                EXPECT_TRUE(whole.contains({shown[i]->bounds().left, shown[i]->bounds().top}));
                EXPECT_TRUE(whole.contains({shown[i]->bounds().right, shown[i]->bounds().bottom}));
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    EXPECT_FALSE(overlaps(shown[i]->bounds(), shown[j]->bounds())) << i << " and " << j;
                }
            }
            EXPECT_TRUE(map.togglerSetPane().isVisible());
            EXPECT_EQ(map.maneuverSign().isVisible(), navigation);
            EXPECT_EQ(bar.bottom, h - 1);
            EXPECT_EQ(bar.right, w - 1);
            EXPECT_EQ((bar.bottom - bar.top + 1) % 2, 0);
            EXPECT_EQ(pane.bottom, bar.top - 1);
            EXPECT_EQ(pane.top, 0);
            if (landscape) {
                // 20 % wide at the bottom left, the bar beside it.
                EXPECT_EQ(fields.right - fields.left + 1, w * 20 / 100);
                EXPECT_EQ(fields.bottom, h - 1);
                EXPECT_EQ(bar.left, fields.right + 1);
            } else {
                // 30 % wide, standing on the bar.
                EXPECT_EQ(fields.right - fields.left + 1, w * 30 / 100);
                EXPECT_EQ(fields.bottom, bar.top - 1);
                EXPECT_EQ(bar.left, 0);
            }
            // The two fields stored for the mode are shown, inside the pane.
            ASSERT_EQ(map.togglerSetPane().slotCount(), 2);
            for (int s = 0; s < 2; ++s) {
                const TogglerSlot& slot = map.togglerSetPane().slot(s);
                ASSERT_NE(slot.field(), nullptr);
                EXPECT_TRUE(fields.contains({slot.bounds().left, slot.bounds().top}));
                EXPECT_TRUE(fields.contains({slot.bounds().right, slot.bounds().bottom}));
                // A clock of the widest digits and the units fit their lines uncut.
                map.field(MapDialog::kHour).setTexts("00:00", "");
                EXPECT_FALSE(slot.valueLine().isMarquee()) << slot.valueLine().text().value_or("");
                EXPECT_FALSE(slot.unitLine().isMarquee()) << slot.unitLine().text().value_or("");
            }
            // Without traffic data the icon takes no room.
            EXPECT_EQ(map.trafficRect().right, -1);
            // The maneuver sign's distance and unit stay legible, inside the sign.
            if (navigation) {
                const ImageWidget& caption = map.maneuverSign().captionWidget();
                for (const TextLabel* line : {&caption.firstLine, &caption.secondLine}) {
                    EXPECT_GE(line->fontSize, 11);
                    EXPECT_GE(line->bounds().bottom - line->bounds().top + 1, ManeuverWidget::kMinCaptionLine);
                    EXPECT_TRUE(map.maneuverSign().bounds().contains({line->bounds().left, line->bounds().bottom}));
                }
                EXPECT_GT(map.maneuverSign().icon().bounds().right, map.maneuverSign().icon().bounds().left);
            }
        }
        // The cursor and the expanded bar span the whole width, the rest hidden.
        for (MapScreenEvent event : {MapScreenEvent::CursorCommand, MapScreenEvent::ExpandCommand}) {
            map.applyEvent(MapScreenEvent::NavigationStopped);
            map.applyEvent(event);
            EXPECT_EQ(map.actionBar().bounds().left, 0);
            EXPECT_FALSE(map.togglerSetPane().isVisible());
            EXPECT_FALSE(map.maneuverSign().isVisible());
            EXPECT_EQ(map.mapRect().bottom, map.actionBar().bounds().top - 1);
        }
    }
}

// The lanes of a junction, written as a map's junction lane section and
// read back: two lane sets under destination signs, the route on the right one.
struct JunctionLanesFixture {
    JunctionLanesFixture() {
        LaneSignRecord vaduz, schaan;
        vaduz.kind = schaan.kind = kSignDestination;
        vaduz.valueCount = schaan.valueCount = 1;
        vaduz.lists[4] = {100};
        schaan.lists[4] = {101};
        mapwriter::JunctionLaneWriter writer;
        const uint32_t offset = writer.addLaneData({{{1, 1}, {vaduz}}, {{4, 4}, {schaan}}});
        bytes = writer.build();
        LaneInfoList list(bytes.data(), bytes.size());
        EXPECT_EQ(list.lookup(offset, sets), 2u) << list.lastError();
        sets.back()->usedByRoute = true;
        info.sets = &sets;
        info.maneuverFlags = LaneArrowBit::Right;
        info.nameOf = [](uint32_t id) { return id == 100 ? std::string("Vaduz") : std::string("Schaan"); };
    }
    std::vector<uint8_t> bytes;
    LaneSetRecords sets;
    LaneInfo info;
};

// While navigating, the lane assistant takes the top strip over the map (in
// place of the next-street pane) and the signs move below it; it overlaps
// none of the other panes, and goes with the lanes or the navigation.
TEST_F(MapDialogTest, LaneAssistantIsLaidOutAtEverySize) {
    JunctionLanesFixture lanes;
    for (const auto& [w, h] : {std::pair{800, 480}, std::pair{480, 800}, std::pair{320, 240}, std::pair{240, 320}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        MapDialog& map = open(w, h);
        map.startNavigation();
        GuidanceInfo info;
        info.nextRoadName = "Landstrasse";
        info.maneuverDistance = 300;
        map.updateGuidanceInfo(info, true, true);
        map.updateLaneInfo(&lanes.info);
        const LaneAssistantPanel& panel = map.laneAssistant();
        ASSERT_TRUE(panel.isVisible());
        ASSERT_FALSE(panel.columns().empty());
        EXPECT_FALSE(map.nextStreetPane().isVisible());
        const Rect whole{0, 0, w - 1, h - 1};
        const Rect box = panel.bounds();
        EXPECT_TRUE(whole.contains({box.left, box.top}) && whole.contains({box.right, box.bottom}));
        EXPECT_GT(box.bottom, box.top);
        for (const UIElement* other :
             std::initializer_list<const UIElement*>{&map.maneuverSign(), &map.togglerSetPane(), &map.actionBar()}) {
            EXPECT_FALSE(overlaps(box, other->bounds()));
        }
        if (h > w) {
            EXPECT_GT(map.maneuverSign().bounds().top, box.bottom) << "the sign stands below the lanes";
        }
        map.updateLaneInfo(nullptr);
        EXPECT_FALSE(panel.isVisible());
        map.updateLaneInfo(&lanes.info);
        map.handleEvent(1, -5);
        ASSERT_EQ(map.screenMode(), MapScreenMode::Cursor);
        EXPECT_FALSE(panel.isVisible());
    }
}

// The lanes before the maneuver show on the map screen's lane pane from the
// maneuver's announcement on, unless the detailed lane assistant covers
// them; no lanes hide the pane.
TEST_F(MapDialogTest, LanePaneShowsOnTheAnnouncementUnlessTheDetailedAssistantCoversIt) {
    using namespace LaneArrowBit;
    MapDialog& map = open(800, 480);
    map.startNavigation();
    LaneGuidance lanes;
    lanes.maneuverArrows = Left;
    for (const uint32_t arrows : {Left, Left, Straight | Right}) {
        LaneGuidance::LaneInfo lane;
        lane.arrows = arrows;
        lane.recommended = arrows == Left;
        lanes.lanes.push_back(lane);
    }
    ASSERT_TRUE(map.buildLaneImages(&lanes));
    const LanePane& pane = map.lanePane();
    EXPECT_FALSE(pane.isVisible()) << "not before the announcement";
    map.updateLanePaneVisibility();
    ASSERT_TRUE(pane.isVisible());
    EXPECT_EQ(pane.images().size(), 3u);
    const Rect box = pane.bounds();
    const Rect whole{0, 0, 799, 479};
    EXPECT_TRUE(whole.contains({box.left, box.top}) && whole.contains({box.right, box.bottom}));
    EXPECT_GT(box.bottom, box.top);

    JunctionLanesFixture junction;
    map.updateLaneInfo(&junction.info);
    ASSERT_EQ(map.laneAssistant().mode(), LaneAssistantPanel::kDetailed);
    map.updateLanePaneVisibility();
    EXPECT_FALSE(pane.isVisible()) << "the detailed assistant covers the lanes";
    map.updateLaneInfo(nullptr);
    map.updateLanePaneVisibility();
    EXPECT_TRUE(pane.isVisible());

    EXPECT_FALSE(map.buildLaneImages(nullptr));
    EXPECT_FALSE(pane.isVisible());
}

TEST_F(MapDialogTest, FieldChoiceIsStoredUnderTheModesKey) {
    MapDialog& map = open(800, 480);
    EXPECT_EQ(map.togglerSetPane().slot(0).field(), &map.field(MapDialog::kHour));
    EXPECT_EQ(map.togglerSetPane().slot(1).field(), &map.field(MapDialog::kSpeed));
    // Speed, Hour and Altitude: the first two names count.
    screenHost.fields[HudFieldSet::FreeRoad] = {"Speed", "Hour", "Altitude"};
    map.routeOverviewActive = false;
    map.applyEvent(MapScreenEvent::NavigationStopped);
    map.layout(map.bounds(), screen->canvas());
    EXPECT_TRUE(map.field(MapDialog::kSpeed).shown);
    EXPECT_TRUE(map.field(MapDialog::kHour).shown);
    EXPECT_FALSE(map.field(MapDialog::kAltitude).shown);

    map.navigationActive = true;
    map.applyEvent(MapScreenEvent::NavigationStarted);
    map.togglerSetPane().pressSecondSlot(kPointerPress);
    map.togglerSetPane().pressSecondSlot(kPointerRelease);
    // TimeDestination steps on to Speed, which stays available while navigating.
    EXPECT_EQ(screenHost.fields[HudFieldSet::Navigation], (std::vector<std::string>{"DistanceDestination", "Speed"}));
    EXPECT_EQ(screenHost.fields[HudFieldSet::FreeRoad], (std::vector<std::string>{"Speed", "Hour", "Altitude"}));
}

TEST_F(MapDialogTest, CursorPlacement) {
    MapDialog& map = open(480, 320);
    MapPane& pane = map.pane();
    pane.setMode(MapPaneMode::Navigation);
    pane.layout({0, 0, 479, 319}, screen->canvas());
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 223}));
    ASSERT_TRUE(pane.setElevation(45));
    pane.placeCursor();
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 124 + map.mapView().frameOffsetY()}));
    pane.layout({0, 0, 479, 479}, screen->canvas());
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 209 + map.mapView().frameOffsetY()}));
    pane.setStretchMap(true);
    pane.placeCursor();
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{120, (209 + map.mapView().frameOffsetY()) / 2}));
    pane.setStretchMap(false);

    // The free map: the middle without a fix, the lower place with one.
    ASSERT_TRUE(pane.setElevation(0));
    pane.setMode(MapPaneMode::FreeMap);
    pane.setGpsQuality(1);
    pane.layout({0, 0, 479, 319}, screen->canvas());
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 160}));
    pane.setGpsQuality(2);
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 223}));
}

// The view asks for its raster modes from its drawing thread: the pane
// takes them up at its tick, centres the cursor over the world raster and
// hides the tilt buttons there. It publishes what the view reads: busy and
// the step's length while a zoom is held, the world raster forced while the
// user holds the map away from the position.
TEST_F(MapDialogTest, RasterModesAndWhatTheViewReadsGoThroughTheTick) {
    MapDialog& map = open(480, 320);
    MapPane& pane = map.pane();
    pane.setMode(MapPaneMode::FreeMap);
    pane.setGpsQuality(2);
    pane.layout({0, 0, 479, 319}, screen->canvas());
    const MapButton& tiltUp = pane.button(MapPane::kTiltUpButton);
    ASSERT_EQ(pane.cursorPoint(), (UIPoint{240, 223}));
    ASSERT_TRUE(tiltUp.isVisible());

    pane.requestWorldRasterMode(true);
    EXPECT_FALSE(pane.worldRasterMode()) << "not before the tick";
    pane.advance(40, 40);
    EXPECT_TRUE(pane.worldRasterMode());
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 160}));
    EXPECT_FALSE(tiltUp.isVisible());
    pane.layout({0, 0, 479, 319}, screen->canvas());
    EXPECT_FALSE(tiltUp.isVisible()) << "a layout keeps them hidden";
    pane.requestWorldRasterMode(false);
    pane.advance(40, 40);
    EXPECT_EQ(pane.cursorPoint(), (UIPoint{240, 223}));
    EXPECT_TRUE(tiltUp.isVisible());
    pane.requestImageryMode(true);
    pane.advance(40, 40);
    EXPECT_TRUE(pane.imageryMode());
    EXPECT_TRUE(tiltUp.isVisible());

    EXPECT_FALSE(pane.viewBusy());
    EXPECT_EQ(pane.lastAnimationStepMs(), 0u);
    EXPECT_FALSE(pane.forceWorldRaster());
    pane.handleEvent(2, MapPane::kZoomOut);
    pane.advance(140, 40);
    EXPECT_TRUE(pane.viewBusy());
    EXPECT_EQ(pane.lastAnimationStepMs(), 140u);
    EXPECT_TRUE(pane.forceWorldRaster());
    pane.handleEvent(1, MapPane::kZoomOut);
    pane.advance(40, 40);
    EXPECT_FALSE(pane.viewBusy());
    EXPECT_EQ(pane.lastAnimationStepMs(), 0u);
}

TEST_F(MapDialogTest, TapsDragsAndAStraightPan) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    // Moves of 14 pixels keep a tap a tap.
    EXPECT_EQ(pane.handlePointerKind(kPointerPress, {400, 200}), 0);
    EXPECT_EQ(pane.handlePointerKind(kPointerMove, {414, 186}), 0);
    EXPECT_FALSE(pane.dragging);
    EXPECT_EQ(pane.handlePointerKind(kPointerRelease, {414, 186}), MapPane::kTap);
    // 15 pixels in one axis make a drag; a straight pan picks nothing.
    for (const UIPoint end : {UIPoint{415, 200}, UIPoint{400, 185}, UIPoint{300, 260}}) {
        pane.handlePointerKind(kPointerPress, {400, 200});
        pane.handlePointerKind(kPointerMove, end);
        EXPECT_TRUE(pane.dragging);
        EXPECT_EQ(pane.heldAction(), MapHeldAction::Drag);
        EXPECT_EQ(pane.handlePointerKind(kPointerRelease, end), 0) << end.x << "," << end.y;
        EXPECT_FALSE(pane.dragging);
    }
    // A drag lights the position hold; five seconds later it goes dark
    // and the screen follows the position again.
    EXPECT_TRUE(pane.button(MapPane::kPositionHoldButton).hasFlag(kFlagEnabled));
    EXPECT_TRUE(pane.isPositionHeld());
    map.repositionPending = false;
    for (int t = 0; t < MapPane::kHoldTimeoutMs; t += 90) pane.advance(90, 90);
    pane.advance(90, 90);
    EXPECT_FALSE(pane.button(MapPane::kPositionHoldButton).hasFlag(kFlagEnabled));
    EXPECT_TRUE(map.repositionPending);
    // One tap on the lit hold button goes back to the position at once: it
    // goes dark and the screen follows again; a second tap finds it dark.
    pane.handlePointerKind(kPointerPress, {400, 200});
    pane.handlePointerKind(kPointerMove, {450, 200});
    pane.handlePointerKind(kPointerRelease, {450, 200});
    map.repositionPending = false;
    const Rect hold = pane.button(MapPane::kPositionHoldButton).bounds();
    pane.handlePointerKind(kPointerPress, {hold.left + 2, hold.top + 2});
    EXPECT_EQ(pane.handlePointerKind(kPointerRelease, {hold.left + 2, hold.top + 2}), MapPane::kPositionHold);
    pane.handleEvent(1, MapPane::kPositionHold);
    EXPECT_FALSE(pane.button(MapPane::kPositionHoldButton).hasFlag(kFlagEnabled));
    EXPECT_FALSE(pane.isPositionHeld());
    EXPECT_TRUE(map.repositionPending);
    pane.handlePointerKind(kPointerPress, {hold.left + 2, hold.top + 2});
    EXPECT_NE(pane.handlePointerKind(kPointerRelease, {hold.left + 2, hold.top + 2}), MapPane::kPositionHold);
}

// Before its view's first frame the pane shows no map and has no place to
// turn a tap into: the tap picks nothing and does not open the cursor.
TEST_F(MapDialogTest, ATapBeforeTheFirstFramePicksNothing) {
    OverlayPainter painter{""};
    MapView view(painter, viewHost, nullptr);
    MapPane pane(&view, MapPaneMode::FreeMap, nullptr);
    pane.setBounds(0, 0, 799, 479);
    pane.handlePointerKind(kPointerPress, {400, 200});
    EXPECT_EQ(pane.handlePointerKind(kPointerRelease, {400, 200}), 0) << "a tap before the first frame";
}

// The place under the finger stays under it: a drag of 320 pixels whose
// moves come faster than the ticks pans the view by the whole way.
TEST_F(MapDialogTest, ADragFollowsTheFinger) {
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    const Rect r = map.mapRect();
    auto worldAt = [&](UIPoint p) { return view.frontFrameToWorld(p.x - r.left, p.y - r.top + view.frameOffsetY()); };
    const UIPoint from{560, 200}, to{240, 200};
    const MapPoint grabbed = worldAt(from);
    MapPane& pane = map.pane();
    pane.handlePointerKind(kPointerPress, from);
    for (int step = 1; step <= 8; ++step) {
        pane.handlePointerKind(kPointerMove, {from.x + (to.x - from.x) * step / 8, from.y});
    }
    pane.handlePointerKind(kPointerRelease, to);
    ASSERT_TRUE(showView(map, view.requestedCentre(), 4.0f));
    const MapPoint under = worldAt(to);
    EXPECT_NEAR(under.x, grabbed.x, 12);
    EXPECT_NEAR(under.y, grabbed.y, 12);
}

TEST_F(MapDialogTest, HeldZoomRotationAndTiltStopAtTheirLimits) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    MapView& view = map.mapView();
    ASSERT_TRUE(pane.setView(100000, 100000, 2.2f, 0, false));
    pane.handleEvent(2, MapPane::kZoomIn);
    EXPECT_FLOAT_EQ(pane.scale, 2.0f);
    EXPECT_FLOAT_EQ(view.requestedScale(), 2.0f);
    EXPECT_EQ(pane.heldAction(), MapHeldAction::None);
    ASSERT_TRUE(pane.setView(100000, 100000, 420000.0f, 0, false));
    pane.handleEvent(2, MapPane::kZoomOut);
    EXPECT_FLOAT_EQ(pane.scale, 450000.0f);
    EXPECT_EQ(pane.heldAction(), MapHeldAction::None);

    ASSERT_TRUE(pane.setView(100000, 100000, 10.0f, 2, false));
    pane.handleEvent(2, 5);
    EXPECT_EQ(pane.angle, 357);
    pane.handleEvent(1, 5);
    pane.angle = 357;
    pane.handleEvent(2, 4);
    EXPECT_EQ(pane.angle, 2);
    pane.handleEvent(1, 4);

    ASSERT_TRUE(pane.setElevation(43));
    pane.handleEvent(2, MapPane::kTiltUp);
    EXPECT_EQ(pane.elevation, 45);
    pane.handleEvent(1, MapPane::kTiltUp);
    ASSERT_TRUE(pane.setElevation(3));
    pane.handleEvent(2, MapPane::kTiltDown);
    EXPECT_EQ(pane.elevation, 0);
    pane.handleEvent(1, MapPane::kTiltDown);

    // The landmark camera's locked view zooms once per 300 ms and refuses tilts.
    pane.setLocked(true);
    ASSERT_TRUE(pane.setView(100000, 100000, 1000.0f, 0, false));
    pane.handleEvent(2, MapPane::kZoomIn);
    EXPECT_FLOAT_EQ(pane.scale, 600.0f);
    for (int t = 90; t < 300; t += 90) {
        pane.advance(90, 90);
        EXPECT_FLOAT_EQ(pane.scale, 600.0f) << t;
    }
    pane.advance(90, 90);
    EXPECT_FLOAT_EQ(pane.scale, 360.0f);
    pane.handleEvent(1, MapPane::kZoomIn);
    EXPECT_FALSE(pane.setElevation(10));
}

TEST_F(MapDialogTest, FieldTextsFromTheGuidanceRecord) {
    loadTexts({{414, "km"}, {415, "m"}, {416, "km/h"}, {420, "mph"}});
    MapDialog& map = open(800, 480);
    // 13:05:00 local time.
    std::tm noon{};
    noon.tm_year = 126;
    noon.tm_mon = 11;
    noon.tm_mday = 14;
    noon.tm_hour = 13;
    noon.tm_min = 5;
    noon.tm_isdst = -1;
    const int64_t now = int64_t(std::mktime(&noon));
    map.clockNow = [now] { return now; };
    for (int f = 0; f < MapDialog::kFieldCount; ++f) map.field(MapDialog::Field(f)).shown = true;
    host.settings["DistanceUnits"] = "mph";
    GuidanceInfo info;
    info.speedKmh = 100;
    info.speedLimit = 0;
    info.altitude = kUnsetCoordinate;
    info.timeToDestination = 3580;
    info.remainingDistance = 1599;
    info.distanceTravelled = 999;
    map.updateGuidanceInfo(info, false, true);
    auto texts = [&](MapDialog::Field f) { return std::make_pair(map.field(f).value(), map.field(f).unit()); };
    EXPECT_EQ(texts(MapDialog::kSpeed), std::make_pair(std::string("62"), std::string("mph")));
    EXPECT_EQ(texts(MapDialog::kSpeedMax), std::make_pair(std::string("---"), std::string("mph")));
    EXPECT_EQ(texts(MapDialog::kAltitude), std::make_pair(std::string("-"), std::string("-")));
    EXPECT_EQ(texts(MapDialog::kTimeDestination), std::make_pair(std::string("01:00"), std::string("h")));
    EXPECT_EQ(map.field(MapDialog::kDistanceDestination).value(), "1740");
    // 59 min 40 s from 13:05:00.
    EXPECT_EQ(texts(MapDialog::kEta), std::make_pair(std::string("14:04"), std::string("")));
    EXPECT_EQ(map.field(MapDialog::kEta).proportions(), (std::array<int, 4>{100, 100, 0, 0}));
    EXPECT_EQ(map.field(MapDialog::kHour).value(), "13:05");

    // The 12-hour form shares the field with AM or PM.
    host.settings["TimeFormat"] = "12h";
    host.settings["DistanceUnits"] = "kph";
    info.altitude = 250;
    info.speedKmh = 100;
    info.timeToDestination = 7200;
    map.updateGuidanceInfo(info, false, true);
    EXPECT_EQ(texts(MapDialog::kSpeed), std::make_pair(std::string("100"), std::string("km/h")));
    EXPECT_EQ(texts(MapDialog::kAltitude), std::make_pair(std::string("250"), std::string("m")));
    EXPECT_EQ(texts(MapDialog::kEta), std::make_pair(std::string("3:05"), std::string("PM")));
    EXPECT_EQ(map.field(MapDialog::kEta).proportions(), (std::array<int, 4>{70, 100, 30, 50}));
    EXPECT_EQ(map.field(MapDialog::kDistanceDestination).value(), "1.6");

    // No remaining time once navigation stops.
    info.timeToDestination = -1;
    map.updateGuidanceInfo(info, false, false);
    EXPECT_EQ(texts(MapDialog::kTimeDestination), std::make_pair(std::string("--:--"), std::string("-")));
    EXPECT_EQ(texts(MapDialog::kEta), std::make_pair(std::string("--:--"), std::string("--")));
}

TEST_F(MapDialogTest, ThePaneShowsTheViewsFrameStretchedOrNot) {
    for (const bool stretch : {false, true}) {
        MapDialog& map = open(480, 272, stretch);
        MapView& view = map.mapView();
        // The second screen starts where the first one stored its view.
        ASSERT_TRUE(showView(map, {5712000, 28284000}, 8.0f));
        map.pane().invalidate();
        screen->flush();
        const Rect pane = map.mapRect();
        int compared = 0;
        view.withFrontFrame([&](const uint16_t* frame, int width, int) {
            for (const UIPoint p : {UIPoint{100, 40}, UIPoint{301, 77}, UIPoint{57, 150}, UIPoint{400, 199}}) {
                if (!pane.contains(p) || onAControl(map.pane(), p)) continue;
                const int fx = stretch ? (p.x - pane.left) / 2 : p.x - pane.left;
                const int fy = view.frameOffsetY() + (stretch ? (p.y - pane.top) / 2 : p.y - pane.top);
                EXPECT_EQ(screen->pixel(p.x, p.y), frame[size_t(fy) * size_t(width) + size_t(fx)])
                    << p.x << "," << p.y << (stretch ? " stretched" : "");
                ++compared;
            }
        });
        EXPECT_GE(compared, 3);
    }
}

// While navigating, the green flag's pole stands on the route's start and
// the race flag's on its destination; the strips wave every second tick.
TEST_F(MapDialogTest, RouteFlagsStandOnTheStartAndTheDestination) {
    ASSERT_TRUE(archive.open(kCard + "/images.zbi"));
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    const Rect r = map.mapRect();
    auto worldAt = [&](UIPoint p) { return view.frontFrameToWorld(p.x - r.left, p.y - r.top + view.frameOffsetY()); };
    const UIPoint start{300, 300}, end{500, 260};
    view.routeOrigin = worldAt(start);
    view.routeDestination = worldAt(end);
    map.startNavigation();
    MapPane& pane = map.pane();
    pane.setMode(MapPaneMode::Navigation);
    pane.layout(pane.bounds(), screen->canvas());
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    pane.invalidate();
    screen->flush();
    const ImageStripElement& green = pane.flags().strip(RouteFlags::kGreen);
    const ImageStripElement& race = pane.flags().strip(RouteFlags::kRace);
    ASSERT_TRUE(green.isVisible());
    ASSERT_TRUE(race.isVisible());
    EXPECT_FALSE(pane.flags().strip(RouteFlags::kOrange).isVisible()) << "no itinerary is driven";
    ASSERT_FALSE(green.images.empty());
    EXPECT_NE(green.images[0], nullptr) << "the pictures come from the card";
    // Navigation may tilt the view: the start's pane pixel in the shown frame.
    const MapPoint f = view.worldToFrontFrame(view.routeOrigin.x, view.routeOrigin.y);
    const UIPoint onPane{r.left + f.x, r.top + f.y - view.frameOffsetY()};
    EXPECT_EQ(green.bounds().left + 5, onPane.x);
    EXPECT_EQ(green.bounds().bottom, onPane.y);
    EXPECT_EQ(race.bounds().right - race.bounds().left + 1, RouteFlags::kSize);
    // The dark pole is drawn just above the start.
    const uint16_t pole = screen->pixel(green.bounds().left + 5, green.bounds().top + 20);
    EXPECT_LT(((pole >> 11) & 0x1F) + ((pole >> 5) & 0x3F) / 2 + (pole & 0x1F), 30) << std::hex << pole;
    const int shown = green.shown;
    pane.advance(0, 90);
    EXPECT_EQ(green.shown, (shown + 1) % int(green.images.size()));
    pane.setMode(MapPaneMode::FreeMap);
    pane.layout(pane.bounds(), screen->canvas());
    EXPECT_FALSE(green.isVisible());
}

// While an itinerary is driven an orange flag stands on each of its
// waypoints, drawn straight on the map: the fabric right of the pole.
TEST_F(MapDialogTest, ADrivenItineraryCarriesAnOrangeFlagOnEachWaypoint) {
    ASSERT_TRUE(archive.open(kCard + "/images.zbi"));
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    MapPane& pane = map.pane();
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    const Rect r = map.mapRect();
    auto worldAt = [&](UIPoint p) { return view.frontFrameToWorld(p.x - r.left, p.y - r.top + view.frameOffsetY()); };
    view.routePoints = {worldAt({250, 250}), worldAt({550, 250})};
    pane.setMode(MapPaneMode::Navigation);
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    view.requestRedraw(true);
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    pane.layout(pane.bounds(), screen->canvas());
    ASSERT_TRUE(pane.flags().shows(RouteFlags::kOrange));
    pane.invalidate();
    screen->flush();
    const MapView::RouteMarks marks = view.routeMarks();
    ASSERT_EQ(marks.points.size(), 2u);
    for (const MapPoint& p : marks.points) {
        const UIPoint foot{r.left + p.x, r.top + p.y - view.frameOffsetY()};
        // Orange: red high, green half, no blue (no colour of the map's).
        const uint16_t fabric = screen->pixel(foot.x + 15, foot.y - 27);
        EXPECT_GE(fabric >> 11, 28) << std::hex << fabric;
        EXPECT_NEAR((fabric >> 5) & 0x3F, 30, 6) << std::hex << fabric;
        EXPECT_LT(fabric & 0x1F, 4) << std::hex << fabric;
    }
    view.routePoints.clear();
}

// Routing that only carries the traffic table a picking test fills.
struct TableOnlyRouting : TrafficRouting {
    bool computing() const override { return false; }
    bool stopComputation() override { return true; }
    bool rerouting() const override { return false; }
    void setCostOverrides(const RouteCostOverrides*) override {}
    uint32_t alternative() const override { return 0; }
    void setAlternative(uint32_t) override {}
    RoadPick nearestRoad(MapPoint, int32_t) const override { return {}; }
    uint32_t clockSeconds() const override { return 0; }
    std::recursive_mutex& routeLock() const override { return lock; }
    std::shared_ptr<const Route> currentRoute() const override { return nullptr; }
    const RouteSegment* guidedSegment() const override { return nullptr; }
    void notifyListeners(const RouteEventRecord&) override {}
    bool recomputeFromPosition() override { return false; }
    void rerouteAroundBlock(bool) override {}
    void attachTraffic(RouteTraffic*) override {}
    mutable std::recursive_mutex lock;
};

// Taps on the demo card's Vaduz, each on a pane point chosen by what the
// shown frame has there: a POI symbol, a road away from any symbol, and an
// empty spot (a hillside, zoomed out so that its paths are not drawn).
TEST_F(MapDialogTest, PickingShowsTheBubbleAndASecondTapAsksForTheObject) {
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    MapPane& pane = map.pane();
    int opened = 0;
    map.openPickedObject = [&](MapDialog&) { ++opened; };
    const Rect r = map.mapRect();
    auto frameOf = [&](UIPoint p) { return MapPoint{p.x - r.left, p.y - r.top + view.frameOffsetY()}; };
    auto tap = [&](UIPoint p) {
        PointerEvent event;
        event.x = p.x;
        event.y = p.y;
        map.handlePointer(kPointerPress, event);
        map.handlePointer(kPointerRelease, event);
        return pane.picked();
    };
    // The first pane point of a 10-pixel grid, off the buttons, that the test accepts.
    auto find = [&](const std::function<bool(MapPoint frame)>& accept) {
        for (int y = r.top + 60; y < r.bottom - 60; y += 10) {
            for (int x = r.left + 60; x < r.right - 60; x += 10) {
                if (!onAControl(pane, {x, y}) && accept(frameOf({x, y}))) return UIPoint{x, y};
            }
        }
        return UIPoint{-1, -1};
    };
    auto noSymbol = [&](MapPoint f) { return !view.frontFrameMarkerNear(f.x, f.y, MapPicker::kPoiRadius + 4); };
    auto roadWithin = [&](MapPoint f, int32_t radius) {
        const MapPoint w = view.frontFrameToWorld(f.x, f.y);
        MapPick road;
        return view.findElementsNear(w.x, w.y, radius, &road, 1) > 0 && view.frontFrameDrawsRoadClass(road.roadClass);
    };

    for (int g = 0; g < PoiVisibility::kGroups; ++g) view.pois().setPoiGroupVisible(g, true);
    for (int c = 0; c < PoiVisibility::kCategories; ++c) view.pois().setPoiCategoryVisible(c, true);
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    // A POI symbol: its category and name; the same tap again hides the
    // bubble and opens the object.
    const UIPoint poi = find([&](MapPoint f) { return !noSymbol(f); });
    ASSERT_GE(poi.x, 0);
    const std::optional<PoiMarker> marker = view.frontFrameMarkerNear(frameOf(poi).x, frameOf(poi).y, 20);
    const UIPoint symbol{r.left + marker->x, r.top + marker->y - view.frameOffsetY()};
    const MapPickedObject first = tap(symbol);
    EXPECT_EQ(first.kind, MapPickKind::Poi);
    EXPECT_EQ(first.type, marker->category);
    EXPECT_NE(first.title, "");
    EXPECT_TRUE(pane.infoBubbleShown());
    EXPECT_EQ(pane.infoBubble().title, first.title);
    tap(symbol);
    EXPECT_FALSE(pane.infoBubbleShown());
    EXPECT_EQ(opened, 1);
    // A traffic event on the same spot comes first.
    TableOnlyRouting routing;
    TrafficControl traffic(routing);
    MapEntry entry(std::make_unique<MapFile>());
    auto event = std::make_unique<TrafficEvent>();
    event->position = first.position;
    event->title = "Accident";
    ASSERT_EQ(traffic.addTrafficSegment(entry, 77, std::move(event)), 1);
    pane.picker().traffic = &traffic;
    const MapPickedObject jam = tap(symbol);
    EXPECT_EQ(jam.kind, MapPickKind::TrafficEvent);
    EXPECT_EQ(jam.text, "Accident");
    tap(symbol);
    EXPECT_FALSE(pane.infoBubbleShown()) << "the same event again hides it";
    EXPECT_EQ(opened, 2) << "the second tap asks for the event";
    pane.picker().traffic = nullptr;
    opened = 1;  // the counts below go on from the POI's
    // A road: its name, or the unnamed-road text.
    const UIPoint road = find([&](MapPoint f) { return noSymbol(f) && roadWithin(f, MapPicker::kRoadRadius); });
    ASSERT_GE(road.x, 0);
    EXPECT_EQ(tap(road).kind, MapPickKind::Road);
    EXPECT_NE(pane.infoBubble().body, "");

    ASSERT_TRUE(showView(map, {5724000, 28285000}, 40.0f));
    const UIPoint empty = find([&](MapPoint f) { return noSymbol(f) && !roadWithin(f, MapPicker::kRoadRetryRadius); });
    ASSERT_GE(empty.x, 0);
    const MapPickedObject place = tap(empty);
    EXPECT_EQ(place.kind, MapPickKind::Coordinates);
    EXPECT_EQ(place.title, getString(MapPicker::kCoordinatesTitle, 6));
    EXPECT_NE(place.text.find('\n'), std::string::npos) << place.text;
    EXPECT_EQ(opened, 1);
    // Exactly the same point hides it; one pixel away is a new place.
    tap(empty);
    EXPECT_FALSE(pane.infoBubbleShown());
    EXPECT_EQ(opened, 2);
    const MapPickedObject next = tap({empty.x + 1, empty.y});
    EXPECT_TRUE(pane.infoBubbleShown());
    EXPECT_EQ(next.kind, MapPickKind::Coordinates);
    EXPECT_NE(next.position, place.position);
    EXPECT_EQ(opened, 2);
}

// An itinerary's flag stands above and right of its waypoint: a tap in its
// box picks the waypoint before what lies under it, a second tap there hides
// the bubble, and the next flag is another object. Where the orange flags are
// not shown, and in the location preview, no flag is picked.
TEST_F(MapDialogTest, ItineraryFlagsArePickedWhereTheyAreShown) {
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    MapPane& pane = map.pane();
    const Rect r = map.mapRect();
    auto inMode = [&](MapPaneMode mode) {
        pane.setMode(mode);
        pane.layout(pane.bounds(), screen->canvas());
    };
    inMode(MapPaneMode::ItineraryPreview);
    ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f));
    // Two waypoints near these pane points; the pane pixels their poles
    // stand on in the shown frame.
    auto worldAt = [&](UIPoint p) { return view.frontFrameToWorld(p.x - r.left, p.y - r.top + view.frameOffsetY()); };
    const MapPoint places[] = {worldAt({300, 300}), worldAt({500, 300})};
    auto paneAt = [&](MapPoint world) {
        const MapPoint f = view.worldToFrontFrame(world.x, world.y);
        return UIPoint{r.left + f.x, r.top + f.y - view.frameOffsetY()};
    };
    const UIPoint first = paneAt(places[0]), second = paneAt(places[1]);
    pane.picker().itineraryFlags = [&](ItineraryFlags& flags) {
        flags.name = "Tour";
        flags.waypoints = {{"Start", places[0]}, {"Castle", places[1]}};
        return true;
    };
    // Taps on the pane alone: the screen would leave the preview for its
    // cursor mode.
    auto tap = [&](UIPoint p) {
        pane.handlePointerKind(kPointerPress, p);
        pane.handlePointerKind(kPointerRelease, p);
        return pane.picked();
    };
    const MapPickedObject a = tap({first.x + 35, first.y - 39});
    EXPECT_EQ(a.kind, MapPickKind::Poi);
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.title, "Tour - 1");
    EXPECT_EQ(a.text, "Start");
    EXPECT_TRUE(pane.infoBubbleShown());
    tap({first.x + 35, first.y - 39});
    EXPECT_FALSE(pane.infoBubbleShown()) << "the same flag again hides its bubble";
    tap({first.x + 20, first.y - 20});
    EXPECT_EQ(tap({second.x - 5, second.y + 1}).title, "Tour - 2");
    EXPECT_TRUE(pane.infoBubbleShown()) << "another flag is another object";
    // Just outside the box: not the flag.
    EXPECT_NE(tap({second.x - 6, second.y + 2}).title, "Tour - 2");
    for (MapPaneMode mode : {MapPaneMode::LocationPreview, MapPaneMode::FreeMap}) {
        inMode(mode);
        EXPECT_NE(tap({first.x + 20, first.y - 20}).title, "Tour - 1") << int(mode);
    }
    pane.picker().itineraryFlags = nullptr;
}

TEST_F(MapDialogTest, TeardownStoresTheViewAndNoOrigin) {
    MapDialog& map = open(480, 272);
    ASSERT_TRUE(map.pane().setView(5712345, 28284567, 12.6f, 0, false));
    screen->destroyAll();
    EXPECT_EQ(screenHost.view.centre, (MapPoint{5712345, 28284567}));
    EXPECT_EQ(screenHost.view.scale, 13.0f);
    EXPECT_TRUE(screenHost.origin.isUnset());
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

// Routing as the screen sees it: what it was asked, and a route or not.
struct FakeNavigation : MapNavigation {
    bool hasRoute() const override { return route; }
    bool computing() const override { return false; }
    bool isIdle() const override { return !route; }
    uint8_t guidanceFlags() const override { return flags; }
    std::optional<bool> routeRoadSpeedsInMph() const override { return routeMiles; }
    void navigateTo(MapPoint target) override { targets.push_back(target); }
    void clearRoute() override {
        ++clears;
        route = false;
    }
    MapPoint destination() const override { return {100, 200}; }
    std::string routeSummaryText(bool original) const override { return original ? "" : "10 min - 5.0 km"; }
    MapRect routeBounds() const override { return bounds; }
    RouteSearchProgress searchProgress() const override { return {}; }
    void repeatInstruction() override {}
    void resumeGuidance() override {}
    bool holdItinerary() override { return itineraryDriven; }
    void navigateItinerary() override {
        ++itineraryRoutes;
        route = true;
    }
    void addListener(RouteListener*) override {}
    void removeListener(RouteListener*) override {}

    bool route = false;
    bool itineraryDriven = false;
    int itineraryRoutes = 0;
    std::optional<bool> routeMiles;
    uint8_t flags = 0;
    MapRect bounds;
    int clears = 0;
    std::vector<MapPoint> targets;
};

// The prompts as played: one entry per announcement, its names joined by
// spaces ("say:" before a spoken text).
struct RecordingSounds : MapSoundOutput {
    bool ready() const override { return isReady; }
    bool textToSpeech() const override { return tts; }
    void queuePrompt(const std::string& name) override { queued += (queued.empty() ? "" : " ") + name; }
    void queueSpeech(const std::string& text) override { queuePrompt("say:" + text); }
    void playQueued() override {
        prompts.push_back(queued);
        queued.clear();
    }
    bool isReady = true, tts = false;
    std::string queued;
    std::vector<std::string> prompts;
};

constexpr int32_t hms(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}

TEST_F(MapDialogTest, DayAndNightByTheSunTimesInUtc) {
    MapDialog& map = open(800, 480);
    struct Case {
        int32_t sunrise, sunset, time;
        bool night;
    };
    for (const Case c : {Case{hms(6, 0, 0), hms(20, 0, 0), hms(20, 0, 0), false},
                         Case{hms(6, 0, 0), hms(20, 0, 0), hms(20, 0, 1), true},
                         Case{hms(6, 0, 0), hms(20, 0, 0), hms(5, 59, 59), true},
                         Case{hms(22, 0, 0), hms(4, 0, 0), hms(23, 0, 0), false},
                         Case{hms(22, 0, 0), hms(4, 0, 0), hms(12, 0, 0), true}, Case{0, 0, hms(23, 0, 0), false}}) {
        map.setSunTimes(c.sunrise, c.sunset);
        EXPECT_EQ(map.isNight(c.time), c.night) << c.sunrise << " " << c.sunset << " " << c.time;
    }
    // A fix at 21:00 UTC on a summer day in Vaduz is night: the sun set
    // there at about 19:00 UTC (21:00 local time).
    fix.quality = 3;
    fix.position = {int32_t(9.52 * 600000), int32_t(47.14 * 600000)};
    fix.year = 2013;
    fix.month = 8;
    fix.day = 3;
    fix.utcSeconds = hms(18, 0, 0);
    map.tick(90, 90);
    EXPECT_FALSE(map.nightMode);
    fix.utcSeconds = hms(19, 30, 0);
    map.tick(90, 90);
    EXPECT_TRUE(map.nightMode);
    // At 78 degrees north in December the sun does not rise: the times of
    // Vaduz stay, so 21:00 is still night and noon day; under the midnight
    // sun of June likewise.
    struct Polar {
        int month;
        int32_t time;
        bool night;
    };
    fix.position = {int32_t(15.6 * 600000), int32_t(78.0 * 600000)};
    for (const Polar c :
         {Polar{12, hms(21, 0, 0), true}, Polar{12, hms(12, 0, 0), false}, Polar{6, hms(23, 0, 0), true}}) {
        fix.month = c.month;
        fix.day = 15;
        fix.utcSeconds = c.time;
        map.tick(90, 90);
        EXPECT_EQ(map.nightMode, c.night) << c.month << " " << c.time;
    }
}

TEST_F(MapDialogTest, DayAndNightByTheClockUntilTheFirstFix) {
    MapDialog& map = open(800, 480);
    map.pane().centerX = int32_t(9.52 * 600000);
    map.pane().centerY = int32_t(47.14 * 600000);
    // 15 December 2026 in Vaduz: the sun sets at about 15:40 UTC.
    constexpr std::time_t kMidnight = 1797292800;
    std::time_t now = kMidnight + hms(17, 30, 0);
    map.systemClock = [&now] { return now; };
    fix.quality = 0;
    map.tick(90, 90);
    EXPECT_TRUE(map.nightMode);
    // The clock is asked again after a while, not at every tick.
    now = kMidnight + hms(12, 0, 0);
    map.tick(90, 90);
    EXPECT_TRUE(map.nightMode);
    map.tick(10000, 10000);
    EXPECT_FALSE(map.nightMode);
    // Once a fix told the time, the receiver's time holds.
    fix.quality = 3;
    fix.position = {map.pane().centerX, map.pane().centerY};
    fix.year = 2026;
    fix.month = 12;
    fix.day = 15;
    fix.utcSeconds = hms(20, 0, 0);
    map.tick(90, 90);
    EXPECT_TRUE(map.nightMode);
    fix.quality = 0;
    map.tick(10000, 10000);
    EXPECT_TRUE(map.nightMode);
}

TEST_F(MapDialogTest, AutoZoomBySpeedAndTheLocked3DView) {
    MapDialog& map = open(800, 480);
    EXPECT_FLOAT_EQ(map.autoZoomScaleFor(40), 3.0f);
    EXPECT_FLOAT_EQ(map.autoZoomScaleFor(100), 6.0f);
    map.autoZoomRules.clear();
    EXPECT_FLOAT_EQ(map.autoZoomScaleFor(100), MapDialog::kDefaultAutoZoom);
    map.autoZoomRules = {{0, 50, 3.0f}, {51, 0xFFFFFFFF, 6.0f}};
    // The first step sets the target: 3.0 x 40 x 0.02 = 2.4 is raised to 4.0.
    map.autoZoomStep(90, 40);
    EXPECT_FLOAT_EQ(map.autoZoomTarget, 4.0f);
    map.autoZoomClock = MapDialog::kAutoZoomMs;
    map.autoZoomStep(90, 100);
    EXPECT_FLOAT_EQ(map.autoZoomTarget, 12.0f);
    // Four seconds after the scale last matched, a step covers the distance.
    map.autoZoomSinceMatch = 4000;
    map.autoZoomStep(0, 100);
    EXPECT_NEAR(map.pane().scale, 12.0f, 0.01f);
    // The locked 3D view takes its scale at once.
    map.pane().locked = true;
    map.autoZoomStep(90, 119);
    EXPECT_FLOAT_EQ(map.pane().scale, 5.4f);
    map.autoZoomStep(90, 120);
    EXPECT_FLOAT_EQ(map.pane().scale, 10.8f);
}

// The fix sounds follow their switch; buildings are left out while a fix is
// held only when the configuration says so, and come back with its loss.
TEST_F(MapDialogTest, FixSoundsAndTheirSwitch) {
    for (const bool warn : {true, false}) {
        playOnOffWarning = warn;
        drawBuildingsWithFix = warn;
        fix = {};
        MapDialog& map = open(800, 480);
        RecordingSounds sounds;
        FakeNavigation navigation;
        map.setNavigation(&navigation, &sounds);
        fix.quality = 3;
        fix.position = {int32_t(9.52 * 600000), int32_t(47.14 * 600000)};
        map.tick(90, 90);
        EXPECT_EQ(map.lastFixStatus, 3) << warn;
        EXPECT_EQ(map.mapView().requestedBuildings(), warn);
        fix.quality = 0;
        map.tick(90, 90);
        EXPECT_EQ(map.lastFixStatus, 0) << warn;
        EXPECT_TRUE(map.mapView().requestedBuildings());
        const std::vector<std::string> heard = warn ? std::vector<std::string>{"62", "63"} : std::vector<std::string>{};
        EXPECT_EQ(sounds.prompts, heard);
        map.setNavigation(nullptr, nullptr);
    }
}

// The alert check runs once a second with the followed position, the
// guidance copy's speed and the heading; the road's map tells whether its
// speeds are in miles per hour: the motion model's road with a fix (none:
// kilometres), the route monitor's without one (none: no check).
TEST_F(MapDialogTest, AlertCheckOnceASecondWithTheRoadsMilesFlag) {
    test::TempDir dir;
    mapwriter::MapWriter writer;
    writer.header().speedsInMph = true;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(writer.build(image, &error)) << error;
    ASSERT_TRUE(mapwriter::writeFileBytes(dir.file("miles.map"), image));
    auto file = std::make_unique<MapFile>();
    ASSERT_TRUE(file->open(dir.file("miles.map"))) << file->lastError();
    const MapEntry milesMap(std::move(file));

    MapDialog& map = open(800, 480);
    FakeNavigation navigation;
    map.setNavigation(&navigation, nullptr);
    struct Check {
        MapPoint position;
        int32_t speed;
        uint16_t heading;
        bool miles;
    };
    std::vector<Check> checks;
    map.alertCheck = [&](MapPoint position, int32_t speed, uint16_t heading, bool miles) {
        checks.push_back({position, speed, heading, miles});
    };
    fix.quality = 3;
    fix.speedKmh = 72;
    fix.position = {int32_t(9.52 * 600000), int32_t(47.14 * 600000)};
    fix.heading = 370;
    for (int i = 0; i < 10; ++i) map.tick(100, 100);
    ASSERT_EQ(checks.size(), 1u) << "once in ten ticks of 100 ms";
    EXPECT_EQ(checks[0].position, fix.position);
    EXPECT_EQ(checks[0].speed, 72);
    EXPECT_EQ(checks[0].heading, 10);
    EXPECT_FALSE(checks[0].miles) << "no road matched";

    struct Case {
        int32_t motionState;
        bool hasFix;
        std::optional<bool> routeMiles;
        std::optional<bool> miles;  // unset: no check
    };
    const Case cases[] = {
        {MatchRecord::kOnRoad, true, std::nullopt, true},
        {MatchRecord::kFree, true, std::nullopt, false},
        {MatchRecord::kOnRoad, false, true, true},
        {MatchRecord::kOnRoad, false, false, false},
        {MatchRecord::kOnRoad, false, std::nullopt, std::nullopt},
    };
    navigation.route = true;
    // The navigation session's step: with a fix it moved the vehicle.
    GuidanceSnapshot step;
    step.match.candidate.entry = &milesMap;
    step.match.position = fix.position;
    for (const Case& c : cases) {
        checks.clear();
        step.match.state = c.motionState;
        step.moved = c.hasFix;
        map.onGuidance(std::make_shared<const GuidanceSnapshot>(step));
        navigation.routeMiles = c.routeMiles;
        fix.quality = c.hasFix ? 3 : 0;
        for (int i = 0; i < 10; ++i) map.tick(100, 100);
        ASSERT_EQ(checks.size(), c.miles ? 1u : 0u) << c.motionState << " " << c.hasFix;
        if (c.miles) {
            EXPECT_EQ(checks[0].miles, *c.miles) << c.motionState << " " << c.hasFix;
        }
    }
    map.setNavigation(nullptr, nullptr);
}

// New route settings route the same way again: to the last destination, or
// on to the current waypoint of a driven itinerary; nothing without a route.
TEST_F(MapDialogTest, RouteSettingsRouteTheDestinationOrTheItineraryAgain) {
    MapDialog& map = open(800, 480);
    struct Case {
        bool route, itinerary;
        int clears, itineraryRoutes;
        size_t targets;
    };
    const Case cases[] = {
        {false, false, 0, 0, 0}, {false, true, 0, 0, 0}, {true, false, 1, 0, 1}, {true, true, 1, 1, 0}};
    for (const Case& c : cases) {
        FakeNavigation navigation;
        map.setNavigation(&navigation, nullptr);
        navigation.route = c.route;
        navigation.itineraryDriven = c.itinerary;
        map.applyRouteSettings();
        EXPECT_EQ(navigation.clears, c.clears) << c.route << c.itinerary;
        EXPECT_EQ(navigation.itineraryRoutes, c.itineraryRoutes) << c.route << c.itinerary;
        ASSERT_EQ(navigation.targets.size(), c.targets) << c.route << c.itinerary;
        if (c.targets > 0) {
            EXPECT_EQ(navigation.targets[0], (MapPoint{100, 200}));
        }
        map.setNavigation(nullptr, nullptr);
    }
}

// The warnings speak through the screen's sound output; without one they
// wait as for a busy one.
TEST_F(MapDialogTest, AlertSoundsGoThroughTheScreensSoundOutput) {
    MapDialog& map = open(800, 480);
    AlertSound& sound = map.alertSound();
    EXPECT_FALSE(sound.isReady());
    RecordingSounds sounds;
    FakeNavigation navigation;
    map.setNavigation(&navigation, &sounds);
    EXPECT_TRUE(sound.isReady());
    sound.queuePrompt("GP3m");
    sound.queuePrompt("GP33m");
    sound.queuePrompt("GP30m");
    sound.playQueued();
    sounds.tts = true;
    EXPECT_TRUE(sound.isTtsVoice());
    sound.queuePrompt("61");
    sound.queueSpeech(" 50 km/h");
    sound.playQueued();
    EXPECT_EQ(sounds.prompts, (std::vector<std::string>{"GP3m GP33m GP30m", "61 say: 50 km/h"}));
    sounds.isReady = false;
    EXPECT_FALSE(sound.isReady());
    map.setNavigation(nullptr, nullptr);
}

// The configured icon size, tilt and keyboard cursor hold from the first
// frame: at the canvas's 120 dpi, 5 mm icons are drawn 24 pixels wide and
// 9 mm ones 32 (the next size not above 43).
TEST_F(MapDialogTest, TheConfiguredIconSizeTiltAndCursorHoldFromTheFirstFrame) {
    struct Case {
        float iconMm;
        int elevation;
        bool cursor;
        int iconPixels;
    };
    for (const Case& c : {Case{5.0f, 0, false, 24}, Case{9.0f, 30, true, 32}}) {
        minIconSizeMm = c.iconMm;
        elevation = c.elevation;
        cursorMode = c.cursor;
        MapDialog& map = open(800, 480);
        ASSERT_TRUE(showView(map, {5712900, 28284600}, 4.0f)) << c.iconMm;
        EXPECT_EQ(map.mapView().painter().overlayIconSize, c.iconPixels) << c.iconMm;
        EXPECT_EQ(map.mapView().tilt(), uint32_t(c.elevation)) << c.iconMm;
        EXPECT_EQ(map.pane().cursorMode(), c.cursor) << c.iconMm;
    }
}

TEST_F(MapDialogTest, CursorModeReturnsAfterFiveIdleSeconds) {
    MapDialog& map = open(800, 480);
    map.handleEvent(1, MapPane::kTap);
    ASSERT_EQ(map.screenMode(), MapScreenMode::Cursor);
    map.pane().idleMs = 600;
    for (int i = 0; i < 49; ++i) map.tick(100, 100);
    EXPECT_EQ(map.screenMode(), MapScreenMode::Cursor);
    map.tick(100, 100);
    EXPECT_EQ(map.screenMode(), MapScreenMode::FreeMap);
}

// With nothing moving (no fix, no animation, no input) a second of the
// stack's ticks paints nothing and copies nothing to the display; a new
// fix is still shown at the next tick.
TEST_F(MapDialogTest, AnIdleMapScreenIsNotRepainted) {
    MapDialog& map = open(800, 480);
    ASSERT_TRUE(showView(map, {5712000, 28284000}, 8.0f));
    test::FakeClock clock;
    const auto secondOfTicks = [&] {
        for (int i = 0; i < 11; ++i) {
            clock.advance(TickReceiver::kTickPeriod);
            screen->tick();
            screen->flush();
        }
    };
    // The drawn frame, the clock and the target marker's pulses (about three
    // seconds) reach the screen first.
    for (int second = 0; second < 4; ++second) secondOfTicks();
    screen->copies.clear();
    secondOfTicks();
    for (const Rect& r : screen->copies)
        ADD_FAILURE() << "copied " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    fix.quality = 3;
    fix.position = {5712000, 28284000};
    clock.advance(TickReceiver::kTickPeriod);
    screen->tick();
    screen->flush();
    EXPECT_FALSE(screen->copies.empty());
}

// A car standing at its fix repaints nothing at the stack's ticks, nor does
// a frame drawn the same as the one shown; a car that moves is shown.
TEST_F(MapDialogTest, AStandingCarAndAnUnchangedFrameAreNotRepainted) {
    MapDialog& map = open(800, 480);
    ASSERT_TRUE(showView(map, {5712000, 28284000}, 8.0f));
    MapView& view = map.mapView();
    // The automatic zoom, which starts once the map was left alone for five
    // seconds, would draw the map anew (and the arrow larger below scale 5).
    map.pane().zoomHeld = true;
    fix.quality = 3;
    fix.position = {5712000, 28284000};
    test::FakeClock clock;
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(TickReceiver::kTickPeriod);
            screen->tick();
            screen->flush();
        }
    };
    const auto drawn = [&](uint64_t before) {
        for (int i = 0; i < 6000 && !(view.framesDrawn() > before && view.state() == MapView::Idle); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return view.framesDrawn() > before && view.state() == MapView::Idle;
    };
    // The fix's frame and the marker's pulses reach the screen first.
    for (int second = 0; second < 4; ++second) {
        ticks(11);
        ASSERT_TRUE(drawn(0));
    }
    screen->copies.clear();
    ticks(11);
    const uint64_t before = view.framesDrawn();
    view.requestRedraw(false);
    ASSERT_TRUE(drawn(before));
    ticks(11);
    for (const Rect& r : screen->copies)
        ADD_FAILURE() << "copied " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    EXPECT_EQ(map.pane().framesShown(), view.framesDrawn());
    fix.position.x += 500;
    ticks(1);
    ASSERT_TRUE(drawn(before + 1));
    ticks(1);
    EXPECT_FALSE(screen->copies.empty());
}

// The car's arrow as painted. Zoomed in closer than scale 5 it is half as
// large again; on a stretched map, whose every frame pixel is doubled, twice
// that; on the tilted map it leans back with the view: its tip stands
// 18 / (1 + tilt / 40) pixels ahead of the car instead of 18, and it widens.
TEST_F(MapDialogTest, TheArrowGrowsWhenZoomedInOrStretchedAndLeansWithTheTilt) {
    struct Case {
        float scale;
        bool stretch;
        int tilt;
        int tip;    // pixels from the car's point to the tip
        int width;  // across the back corners
    };
    const Case cases[] = {
        {8.0f, false, 0, 18, 24}, {3.0f, false, 0, 27, 36}, {8.0f, true, 0, 36, 48},
        {3.0f, true, 0, 54, 72},  {8.0f, false, 40, 9, 36}, {3.0f, false, 40, 14, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.stretch ? " stretched" : "") << " tilt "
                                        << c.tilt);
        MapDialog& map = open(800, 480, c.stretch);
        MapPane& pane = map.pane();
        pane.zoomHeld = true;  // the automatic zoom keeps the scale
        fix.quality = 2;
        fix.position = {5712000, 28284000};
        if (c.tilt != 0) {
            ASSERT_TRUE(pane.setElevation(c.tilt));
        }
        ASSERT_TRUE(showView(map, fix.position, c.scale));
        test::FakeClock clock;
        ticks(clock, 2);
        const Rect box = arrowBox(map);
        const GpsArrow& arrow = pane.arrow();
        // The arrow points up the map; the border adds a pixel around it.
        EXPECT_NEAR(arrow.y - box.top, c.tip + 1, 2);
        EXPECT_NEAR(box.right - box.left, c.width + 2, 3);
        EXPECT_NEAR((box.left + box.right) / 2, arrow.x, 1);
    }
}

// Over the world picture, which is drawn north up, the arrow points along
// the car's heading; over the map, which turns with the heading, it points up.
TEST_F(MapDialogTest, TheArrowPointsAlongTheHeadingOverTheWorldPicture) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    pane.zoomHeld = true;
    fix.quality = 3;
    fix.position = {5712000, 28284000};
    fix.heading = 90;
    ASSERT_TRUE(showView(map, fix.position, 8.0f));
    test::FakeClock clock;
    ticks(clock, 2);
    EXPECT_EQ(pane.arrow().heading, 0);
    Rect box = arrowBox(map);
    EXPECT_GT(box.bottom - box.top, box.right - box.left) << "upright";
    pane.requestWorldRasterMode(true);
    fix.position.x += 100;
    ticks(clock, 2);
    ASSERT_TRUE(pane.worldRasterMode());
    EXPECT_EQ(pane.arrow().heading, 90);
    box = arrowBox(map);
    EXPECT_GT(box.right - box.left, box.bottom - box.top) << "lying, towards the east";
    EXPECT_GT(box.right, pane.arrow().x + 15);
}

// A map the user holds away from the car stays where it is while the car
// drives on: each moved fix draws a new frame with the car where the fix
// put it, and the arrow is painted there.
TEST_F(MapDialogTest, AHeldMapGoesOnDrawingTheCar) {
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    MapPane& pane = map.pane();
    fix.quality = 3;
    fix.position = {5712000, 28284000};
    viewHost.placeCar(fix.position);
    ASSERT_TRUE(showView(map, fix.position, 8.0f));
    test::FakeClock clock;
    ticks(clock, 2);
    pane.showPlace({fix.position.x - 400, fix.position.y});
    ASSERT_TRUE(pane.isPositionHeld());
    waitIdle(view);
    ticks(clock, 1);
    waitIdle(view);
    const MapPoint held = view.requestedCentre();
    const MapPoint firstCar = view.frontFrameCar();
    ASSERT_NE(firstCar.x, MapView::kUnset);
    int framesWithTheCarMoved = 0;
    MapPoint car = firstCar;
    for (int i = 0; i < 10; ++i) {
        fix.position.x += 160;
        viewHost.placeCar(fix.position);
        const uint64_t before = view.framesDrawn();
        ticks(clock, 1);
        if (drawnAfter(view, before, 3000) && view.frontFrameCar().x > car.x) ++framesWithTheCarMoved;
        car = view.frontFrameCar();
    }
    EXPECT_EQ(framesWithTheCarMoved, 10);
    EXPECT_EQ(view.requestedCentre(), held) << "the map stays where it is held";
    ASSERT_TRUE(pane.isPositionHeld());
    ticks(clock, 1);
    const UIPoint at = pane.frameToScreen(car.x, car.y);
    EXPECT_EQ(pane.arrow().x, at.x);
    EXPECT_EQ(pane.arrow().y, at.y);
    // 1600 world units east at scale 8: some 136 pixels.
    EXPECT_NEAR(at.x - pane.frameToScreen(firstCar.x, firstCar.y).x, 136, 4);
    const Rect box = arrowBox(map);
    EXPECT_TRUE(box.contains(at)) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
}

// The map's labels and icons keep their size on the screen: on a 192-DPI
// screen the frames draw the names at 1.6 times the pixels of a 120-DPI
// screen and the POI icons of 5 mm at 32 pixels instead of 24. A stretched
// map, drawn at half resolution and doubled, draws them at three quarters
// of the screen's density.
TEST_F(MapDialogTest, LabelsAndIconsAreDrawnAtTheScreensDensity) {
    struct Drawn {
        int iconSize = 0;
        std::map<std::string, int> labelSizes;
    };
    const auto drawnAt = [&](int screenDpi, bool stretch) {
        dpi = screenDpi;
        MapDialog& map = open(800, 480, stretch);
        MapView& view = map.mapView();
        Drawn drawn;
        EXPECT_TRUE(showView(map, {5712000, 28284000}, stretch ? 4.0f : 8.0f));
        drawn.iconSize = view.frontFrameIconSize();
        const OverlayPainter& painter = view.painter();
        for (int i = 0; i < painter.labelCount(); ++i) {
            drawn.labelSizes[painter.labels()[size_t(i)].text] = painter.labels()[size_t(i)].fontSize;
        }
        return drawn;
    };
    const Drawn usual = drawnAt(120, false), fine = drawnAt(192, false), stretched = drawnAt(192, true);
    EXPECT_EQ(usual.iconSize, 24);
    EXPECT_EQ(fine.iconSize, 32);
    EXPECT_EQ(stretched.iconSize, 24);
    int compared = 0;
    for (const auto& [text, size] : usual.labelSizes) {
        if (const auto it = fine.labelSizes.find(text); it != fine.labelSizes.end()) {
            EXPECT_NEAR(it->second, size * 1.6, 1.0) << text;
            ++compared;
        }
        if (const auto it = stretched.labelSizes.find(text); it != stretched.labelSizes.end()) {
            EXPECT_NEAR(it->second, size * 1.2, 1.0) << text;
            ++compared;
        }
    }
    EXPECT_GE(compared, 4);
}

// The zoom level that decides which favourites are drawn is the round
// distance the screen's scale bar shows, in the bar's units and for its width.
TEST_F(MapDialogTest, TheDrawnZoomLevelIsTheScaleBarsDistance) {
    struct Case {
        int width;
        const char* units;
        float scale;
        int32_t metres;
    };
    for (const Case& c : {Case{800, "kph", 8.0f, 200}, Case{800, "mph", 8.0f, 457}, Case{320, "kph", 8.0f, 100},
                          Case{800, "kph", 40.0f, 2000}}) {
        host.settings["DistanceUnits"] = c.units;
        MapDialog& map = open(c.width, 480);
        ASSERT_TRUE(showView(map, {5712000, 28284000}, c.scale)) << c.width << c.units;
        EXPECT_EQ(map.pane().scaleBar().roundDistanceFor(c.scale), c.metres) << c.width << c.units << c.scale;
        EXPECT_EQ(map.mapView().painter().zoomLevel, c.metres) << c.width << c.units << c.scale;
    }
}

// The streets the guidance display names (the road driven in the action
// bar, the next one in its pane) are not labelled on the map as well.
TEST_F(MapDialogTest, StreetsTheGuidanceDisplayNamesAreNotLabelledOnTheMap) {
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    ASSERT_TRUE(showView(map, {5712000, 28284000}, 4.0f));
    const auto roadLabels = [&] {
        const OverlayPainter& painter = view.painter();
        std::vector<std::string> texts;
        for (int i = painter.firstRoadLabel(); i < painter.labelCount(); ++i) {
            texts.push_back(painter.labels()[size_t(i)].text);
        }
        return texts;
    };
    const std::vector<std::string> before = roadLabels();
    ASSERT_GE(before.size(), 3u);
    GuidanceInfo info;
    info.currentRoadName = before[0];
    info.nextRoadName = before[1];
    map.updateGuidanceInfo(info, true, false);
    // The names are placed anew by the quality frame of a view at rest.
    const uint64_t frames = view.framesDrawn();
    view.settle();
    ASSERT_TRUE(drawnAfter(view, frames));
    const std::vector<std::string> after = roadLabels();
    EXPECT_EQ(std::count(after.begin(), after.end(), before[0]), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), before[1]), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), before[2]), 1) << "the other streets keep their names";
}

// The end of guidance turns the map north up again, unless the imagery shows,
// which turns the view by its own quarter turns.
TEST_F(MapDialogTest, TheEndOfGuidanceTurnsTheMapNorthUpUnlessImageryShows) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    for (const bool imagery : {false, true}) {
        pane.setImageryMode(imagery);
        ASSERT_TRUE(pane.setView(5712000, 28284000, 8.0f, 90, true));
        GuidanceDisplay display;
        display.northUp = true;
        map.showGuidance(display);
        EXPECT_EQ(pane.angle, imagery ? 90 : 0) << (imagery ? "imagery" : "map");
    }
}

TEST_F(MapDialogTest, CommandTable) {
    struct Row {
        MapScreenMode mode;
        bool route;
        int command;
        MapScreenMode after;
        size_t navigated;
    };
    const Row rows[] = {
        {MapScreenMode::FreeMap, false, -5, MapScreenMode::Cursor, 0},
        {MapScreenMode::Cursor, false, -5, MapScreenMode::Cursor, 0},
        {MapScreenMode::Cursor, false, -35, MapScreenMode::Cursor, 0},
        // The menu key in the cursor only leaves it.
        {MapScreenMode::Cursor, true, -10, MapScreenMode::FreeMap, 0},
        {MapScreenMode::Cursor, false, -9, MapScreenMode::FreeMap, 1},
        {MapScreenMode::FreeMap, false, -35, MapScreenMode::ExpandedActionBar, 0},
    };
    for (const Row& row : rows) {
        MapDialog& map = open(800, 480);
        FakeNavigation navigation;
        navigation.route = row.route;
        map.setNavigation(&navigation, nullptr);
        if (row.mode == MapScreenMode::Cursor) {
            map.pane().handlePointerKind(kPointerPress, {400, 200});
            map.handleEvent(1, map.pane().handlePointerKind(kPointerRelease, {400, 200}));
        }
        ASSERT_EQ(map.screenMode(), row.mode);
        map.handleEvent(1, row.command);
        EXPECT_EQ(map.screenMode(), row.after) << row.command;
        EXPECT_EQ(navigation.targets.size(), row.navigated) << row.command;
        if (row.navigated > 0) {
            EXPECT_EQ(navigation.targets[0].x, map.markerPosition().x);
            EXPECT_EQ(navigation.targets[0].y, map.markerPosition().y);
        }
        map.setNavigation(nullptr, nullptr);
    }
}

TEST_F(MapDialogTest, NavigationStartsAndStopsOnce) {
    MapDialog& map = open(800, 480);
    map.startNavigation();
    EXPECT_EQ(map.screenMode(), MapScreenMode::Navigation);
    map.handleEvent(1, -5);
    ASSERT_EQ(map.screenMode(), MapScreenMode::Cursor);
    map.startNavigation();
    EXPECT_EQ(map.screenMode(), MapScreenMode::Cursor) << "a second start changes nothing";
    map.stopNavigation();
    EXPECT_EQ(map.screenMode(), MapScreenMode::FreeMap);
    map.handleEvent(1, -5);
    map.stopNavigation();
    EXPECT_EQ(map.screenMode(), MapScreenMode::Cursor) << "a second stop changes nothing";
}

// While navigating, the frames draw the roads on the navigation's width
// base of the template; the free map on the map's.
TEST_F(MapDialogTest, NavigationDrawsTheRoadsOnTheNavigationWidths) {
    MapDialog& map = open(800, 480);
    MapView& view = map.mapView();
    ASSERT_TRUE(showView(map, {5712000, 28284000}, 8.0f));
    const LodTable& table = view.lodTable(0);
    ASSERT_NE(table.navigationWidth, table.mapWidth) << "the template tells them apart";
    EXPECT_EQ(table.widthBase, table.mapWidth);
    const auto drawnWidthBase = [&] {
        waitIdle(view);
        const uint64_t before = view.framesDrawn();
        view.requestRedraw(false);
        EXPECT_TRUE(drawnAfter(view, before));
        return table.widthBase;
    };
    map.startNavigation();
    EXPECT_EQ(drawnWidthBase(), table.navigationWidth);
    map.stopNavigation();
    EXPECT_EQ(drawnWidthBase(), table.mapWidth);
}

// What the map screen asks its menu host to open: screens by id and mode,
// and the editor of a new favourite; and the Home it sets.
struct OpeningMenuHost : test::FakeMenuHost {
    UIDialog* createScreen(int dialogId, int mode) override {
        screens.push_back({dialogId, mode});
        return nullptr;
    }
    void saveFavouriteAt(UIPoint position) override { favourites.push_back(position); }
    void setHome(UIPoint position) override { homes.push_back(position); }
    std::vector<std::pair<int, int>> screens;
    std::vector<UIPoint> favourites;
    std::vector<UIPoint> homes;
};

// The cursor's commands act on the tapped place: the location message
// names what the bubble shows (or gives the coordinates), the favourite
// key asks for the editor on the place, the categories key for their
// list to choose from, and the Home key makes the place Home.
TEST_F(MapDialogTest, CursorCommandsActOnTheTappedPlace) {
    std::vector<std::pair<std::string, MapPoint>>& sent = screenHost.sent;
    OpeningMenuHost opening;
    menus = &opening;
    struct Row {
        int command;
        size_t sent;
        size_t favourites;
        size_t screens;
        size_t homes;
    };
    for (const Row& row : {Row{-7, 1, 0, 0, 0}, Row{-8, 0, 1, 0, 0}, Row{-22, 0, 0, 1, 0}, Row{-6, 0, 0, 0, 1}}) {
        sent.clear();
        opening.homes.clear();
        opening.favourites.clear();
        opening.screens.clear();
        MapDialog& map = open(800, 480);
        ASSERT_TRUE(showView(map, {int32_t(9.5209 * 600000), int32_t(47.1410 * 600000)}, 2.0f));
        map.pane().handlePointerKind(kPointerPress, {400, 200});
        map.handleEvent(1, map.pane().handlePointerKind(kPointerRelease, {400, 200}));
        ASSERT_EQ(map.screenMode(), MapScreenMode::Cursor);
        map.handleEvent(1, row.command);
        EXPECT_EQ(map.screenMode(), row.command == -22 ? MapScreenMode::Cursor : MapScreenMode::FreeMap) << row.command;
        ASSERT_EQ(sent.size(), row.sent) << row.command;
        if (row.sent > 0) {
            EXPECT_EQ(sent[0].second, map.markerPosition());
            EXPECT_FALSE(sent[0].first.empty());
        }
        ASSERT_EQ(opening.homes.size(), row.homes) << row.command;
        if (row.homes > 0) {
            EXPECT_EQ(opening.homes[0].x, map.markerPosition().x);
            EXPECT_EQ(opening.homes[0].y, map.markerPosition().y);
        }
        ASSERT_EQ(opening.favourites.size(), row.favourites) << row.command;
        if (row.favourites > 0) {
            EXPECT_EQ(opening.favourites[0].x, map.markerPosition().x);
            EXPECT_EQ(opening.favourites[0].y, map.markerPosition().y);
        }
        const std::vector<std::pair<int, int>> none,
            categories = {{kFavouritesCategoriesDialog, FavouritesCategoriesDialog::kModeChoose}};
        EXPECT_EQ(opening.screens, row.screens > 0 ? categories : none) << row.command;
    }
    menus = &test::testHosts().menu;
}

TEST_F(MapDialogTest, CoordinatesTextLatitudeFirst) {
    EXPECT_EQ(MapDialog::coordinatesText({int32_t(9.5 * 600000), int32_t(47.25 * 600000)}),
              "N47.250000°<br>E9.500000°");
    EXPECT_EQ(MapDialog::coordinatesText({int32_t(-70.5 * 600000), int32_t(-33.125 * 600000)}),
              "S33.125000°<br>W70.500000°");
}

// The whole route shows at half the frame, flat and north up; five seconds
// later the map follows again, tilted, at the scale the speed asks for. A
// zoom ends the overview at once.
TEST_F(MapDialogTest, RouteOverviewAndTheReturnToFollowing) {
    MapDialog& map = open(800, 480);
    FakeNavigation navigation;
    navigation.route = true;
    navigation.bounds = {5700000, 28270000, 5740000, 28290000};
    map.setNavigation(&navigation, nullptr);
    MapPane& pane = map.pane();
    pane.handleEvent(1, -32);
    map.handleEvent(1, -32);
    EXPECT_FALSE(pane.overviewActive()) << "no overview while not navigating";
    // Left alone long enough that no zoom is held.
    for (int t = 0; t < 6000; t += 100) pane.advance(100, 100);
    map.startNavigation();
    ASSERT_TRUE(pane.overviewActive());
    // The vehicle's arrow does not stand at the cursor over the whole route.
    map.tick(100, 100);
    EXPECT_EQ(pane.arrow().kind, 0);
    const int frameW = map.mapView().frameWidth(), frameH = map.mapView().viewFrameHeight();
    const float expected = float(std::max(40000u / uint32_t(frameW * 50 / 100), 20000u / uint32_t(frameH * 50 / 100)));
    EXPECT_FLOAT_EQ(pane.scale, expected);
    EXPECT_EQ(pane.centerX, 5720000);
    EXPECT_EQ(pane.centerY, 28280000);
    EXPECT_EQ(pane.angle, 0);
    for (int t = 100; t < MapPane::kOverviewMs; t += 100) pane.advance(100, 100);
    EXPECT_TRUE(pane.overviewActive());
    pane.advance(100, 100);
    EXPECT_FALSE(pane.overviewActive());
    EXPECT_FLOAT_EQ(pane.scale, 4.0f) << "standing still: the smallest following scale";
    EXPECT_EQ(pane.elevation, 0) << "following keeps the flat view";
    EXPECT_TRUE(map.repositionPending);
    map.tick(100, 100);
    EXPECT_EQ(pane.arrow().kind, 2) << "following again, without a fix";
    // The soft key shows it again; a held zoom ends it without resuming.
    map.handleEvent(2, kCommandSoftLeft);
    ASSERT_TRUE(pane.overviewActive());
    pane.handleEvent(2, MapPane::kZoomIn);
    EXPECT_FALSE(pane.overviewActive());
    map.setNavigation(nullptr, nullptr);
}

TEST_F(MapDialogTest, FitRectShowsTheRectangleAtSeventyPercent) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    const MapRect rect{5700000, 28270000, 5703000, 28271000};
    pane.fitRect(rect);
    const int frameW = map.mapView().frameWidth(), frameH = map.mapView().viewFrameHeight();
    EXPECT_FLOAT_EQ(pane.scale,
                    float(std::max(3000u / uint32_t(frameW * 70 / 100), 1000u / uint32_t(frameH * 70 / 100))));
    EXPECT_EQ(pane.centerX, 5701500);
    // A tiny rectangle stops at the nearest scale.
    pane.fitRect({5700000, 28270000, 5700010, 28270010});
    EXPECT_FLOAT_EQ(pane.scale, MapPane::kMinScale);
}

// A swipe that runs along the bar turns the volume; one that starts on the
// map turns nothing.
TEST_F(MapDialogTest, VolumeSwipeStaysOnTheBar) {
    MapDialog& map = open(800, 480);
    const Rect bar = map.actionBar().bounds();
    const int y = (bar.top + bar.bottom) / 2;
    screenHost.volume = 3;
    map.onSwipe(kSwipeRight, 1, {bar.left + 10, y}, {bar.right - 10, y});
    EXPECT_EQ(screenHost.volume, 4);
    EXPECT_TRUE(map.volumeShown);
    map.onSwipe(kSwipeLeft, 1, {bar.right - 10, y}, {bar.left + 10, y});
    map.onSwipe(kSwipeLeft, 1, {bar.right - 10, y}, {bar.left + 10, y});
    EXPECT_EQ(screenHost.volume, 2);
    map.onSwipe(kSwipeLeft, 1, {bar.right - 10, 100}, {bar.left + 10, y});
    EXPECT_EQ(screenHost.volume, 2) << "started on the map";
    // The indicator shows the level for 1.5 s; a stored level out of range
    // keeps the icon it had but still shows.
    EXPECT_TRUE(map.volumeIndicator().isVisible());
    EXPECT_EQ(map.volumeIndicator().level(), 2);
    for (int t = 0; t < MapDialog::kVolumeShownMs; t += 100) map.tick(100, 100);
    EXPECT_FALSE(map.volumeIndicator().isVisible());
    screenHost.volume = 9;
    map.handleEvent(1, 6);
    EXPECT_TRUE(map.volumeIndicator().isVisible());
    EXPECT_EQ(map.volumeIndicator().level(), 2);
    EXPECT_TRUE(map.mapRect().contains({map.volumeIndicator().bounds().left, map.volumeIndicator().bounds().top}));
}

// The GPS status icon shows the fix quality and a tap on it is the menu
// key; the camera-mode button is there only while the view is locked and
// steps through its modes (while navigating: the free one and the first).
TEST_F(MapDialogTest, GpsStatusIconAndCameraModes) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    const MapButton& icon = pane.button(MapPane::kGpsStatusButton);
    ASSERT_TRUE(icon.isVisible());
    pane.setGpsQuality(3);
    EXPECT_EQ(icon.index, 3);
    const UIPoint onIcon{(icon.bounds().left + icon.bounds().right) / 2, icon.bounds().bottom - 1};
    EXPECT_EQ(pane.handlePointerKind(kPointerPress, onIcon), 0);
    EXPECT_EQ(pane.handlePointerKind(kPointerRelease, onIcon), MapPane::kGpsStatus);

    const MapButton& camera = pane.button(MapPane::kCameraModeButton);
    EXPECT_FALSE(camera.isVisible());
    pane.handleEvent(1, MapPane::kCameraMode);
    EXPECT_EQ(pane.cameraMode, 0u) << "not locked: nothing";
    pane.setLocked(true);
    EXPECT_TRUE(camera.isVisible());
    EXPECT_FALSE(pane.button(MapPane::kTiltUpButton).isVisible());
    std::vector<uint32_t> modes;
    for (int i = 0; i < 6; ++i) {
        pane.handleEvent(1, MapPane::kCameraMode);
        modes.push_back(pane.cameraMode);
    }
    EXPECT_EQ(modes, (std::vector<uint32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(camera.index, 0);
    pane.setMode(MapPaneMode::Navigation);
    pane.handleEvent(1, MapPane::kCameraMode);
    EXPECT_EQ(pane.cameraMode, MapPane::kFreeCameraMode);
    pane.handleEvent(1, MapPane::kCameraMode);
    EXPECT_EQ(pane.cameraMode, 0u);
}

// The info text stands between the zoom buttons in the top half of the map,
// as high as its lines; a tap on it hides it.
TEST_F(MapDialogTest, InfoTextBetweenTheZoomButtonsHidesOnATap) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    pane.showInfoText("<font color=#0000EE><b></b></font><br><font color=#DD0000><i>350 m</i></font>");
    screen->flush();
    const Rect box = pane.infoText().bounds();
    ASSERT_TRUE(pane.infoText().isVisible());
    EXPECT_EQ(box.left, pane.button(MapPane::kZoomInButton).bounds().right + 1);
    EXPECT_EQ(box.right, pane.button(MapPane::kZoomOutButton).bounds().left - 1);
    EXPECT_LT(box.bottom, map.mapRect().bottom / 2);
    EXPECT_GT(box.bottom, box.top + 10);
    const UIPoint on{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    pane.handlePointerKind(kPointerPress, on);
    map.handleEvent(1, pane.handlePointerKind(kPointerRelease, on));
    EXPECT_FALSE(pane.infoText().isVisible());
    EXPECT_EQ(map.screenMode(), MapScreenMode::FreeMap) << "the tap picked nothing";
}

// A tap puts the target marker under the pen; with a fix it hides three
// seconds later. The round sign hides on a tap; the road's country sign
// does not replace an alert's number.
TEST_F(MapDialogTest, TargetMarkerAndRoundSign) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    const CircleMarker& marker = pane.targetMarker();
    pane.handlePointerKind(kPointerPress, {300, 150});
    pane.handlePointerKind(kPointerRelease, {300, 150});
    EXPECT_TRUE(marker.isVisible());
    EXPECT_LE(std::abs(marker.centre().x - 300), 1);
    EXPECT_LE(std::abs(marker.centre().y - 150), 1);
    EXPECT_EQ(map.markerPosition(), pane.markerWorld());
    EXPECT_NE(pane.markerWorld().x, MapView::kUnset);
    // Without a fix it stays; with one it goes after 3000 ms.
    for (int t = 0; t < 2 * MapPane::kMarkerHideMs; t += 90) pane.advance(90, 90);
    EXPECT_TRUE(marker.isVisible());
    pane.setGpsQuality(3);
    for (int t = 0; t < MapPane::kMarkerHideMs - 90; t += 90) pane.advance(90, 90);
    EXPECT_TRUE(marker.isVisible());
    pane.advance(90, 90);
    EXPECT_FALSE(marker.isVisible());

    // The sign: an alert's number, which the country sign leaves alone.
    pane.setRoundSignText(80);
    pane.setRoundSignVisible(true);
    pane.setRoadSignVisible(false, {});
    EXPECT_TRUE(pane.roundSign().isVisible());
    const Rect sign = pane.roundSign().bounds();
    EXPECT_GT(sign.right - sign.left, 20);
    EXPECT_LT(sign.right, map.mapRect().right);
    const UIPoint on{pane.roundSign().centerX, pane.roundSign().centerY};
    pane.handlePointerKind(kPointerPress, on);
    const int command = pane.handlePointerKind(kPointerRelease, on);
    EXPECT_EQ(command, MapPane::kRoundSign);
    map.handleEvent(1, command);
    EXPECT_FALSE(pane.roundSign().isVisible());
    pane.setRoadSignVisible(true, "FL");
    EXPECT_TRUE(pane.roundSign().roadOwned);
    EXPECT_EQ(pane.roundSign().mark(), "FL");
    pane.setRoadSignVisible(false, {});
    EXPECT_FALSE(pane.roundSign().isVisible());
    EXPECT_EQ(pane.roundSign().mark(), "");
}

// Command -20 swaps the arrows' tilt and turn for a green cursor marker,
// which scrolls the map at the pane's edge.
TEST_F(MapDialogTest, KeyboardCursorMarker) {
    MapDialog& map = open(800, 480);
    MapPane& pane = map.pane();
    map.handleEvent(1, -20);
    ASSERT_TRUE(pane.cursorMode());
    EXPECT_TRUE(pane.cursorMarker().isVisible());
    EXPECT_FALSE(pane.targetMarker().isVisible());
    const UIPoint start = pane.cursorMarker().centre();
    map.handleEvent(2, 5);
    EXPECT_EQ(pane.heldAction(), MapHeldAction::None) << "no rotation";
    EXPECT_EQ(pane.cursorMarker().centre().x, start.x + 1);
    // The step grows while the key is held, and a release starts it again.
    for (int i = 0; i < 10; ++i) map.handleEvent(2, 5);
    const int grown = pane.cursorMarker().centre().x;
    EXPECT_GT(grown, start.x + 30);
    map.handleEvent(1, 5);
    map.handleEvent(2, 5);
    EXPECT_EQ(pane.cursorMarker().centre().x, grown + 1);
    // At the left edge the marker stays and the map moves.
    const int32_t x0 = pane.centerX;
    for (int i = 0; i < 60; ++i) map.handleEvent(2, 4);
    EXPECT_GE(pane.cursorMarker().bounds().left, pane.bounds().left);
    EXPECT_LT(pane.centerX, x0);
    map.handleEvent(1, -20);
    EXPECT_FALSE(pane.cursorMode());
    EXPECT_FALSE(pane.cursorMarker().isVisible());
    EXPECT_TRUE(pane.targetMarker().isVisible());
}

// The traffic column takes the left strip only while navigating with
// traffic news; the route confirmation hides it.
TEST_F(MapDialogTest, TrafficColumnOnlyWhileNavigating) {
    MapDialog& map = open(800, 480);
    map.trafficShown = [] { return true; };
    map.layout(map.bounds(), screen->canvas());
    EXPECT_FALSE(map.trafficIcon().isVisible());
    map.navigationActive = true;
    map.applyEvent(MapScreenEvent::NavigationStarted);
    ASSERT_TRUE(map.trafficIcon().isVisible());
    EXPECT_EQ(map.trafficIcon().bounds().right, 800 * 10 / 100 - 1);
    EXPECT_EQ(map.mapRect().left, 800 * 10 / 100);
    map.applyEvent(MapScreenEvent::ConfirmationEntered);
    EXPECT_FALSE(map.trafficIcon().isVisible());
    EXPECT_EQ(map.mapRect().left, 0);
}

// Centring on a place holds the map there and announces the map's country
// once: not again while the alert store already has it.
struct FakeBacklight : MapBacklight {
    bool automatic() const override { return automaticMode; }
    bool released() const override { return releasedFlag; }
    void setReleased(bool on) override { releasedFlag = on; }
    void hold(bool on) override { holds.push_back(on); }
    bool automaticMode = true, releasedFlag = false;
    std::vector<bool> holds;
};

// With the automatic light the backlight goes three seconds after a new
// instruction (the last maneuver was passed) and comes back when the next
// one is announced; an announcement of another maneuver changes nothing.
TEST_F(MapDialogTest, AutomaticLightFollowsTheManeuvers) {
    MapDialog& map = open(800, 480);
    auto owned = std::make_unique<FakeBacklight>();
    FakeBacklight& light = *owned;
    map.setBacklight(std::move(owned));
    map.startNavigation();
    RouteSegment maneuver, other;
    ManeuverEvent instruction{&maneuver, nullptr, nullptr};
    map.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
    EXPECT_TRUE(light.releasedFlag);
    for (int t = 100; t < MapDialog::kBacklightReleaseMs; t += 100) map.tick(100, 100);
    EXPECT_TRUE(light.holds.empty()) << "not before three seconds";
    map.tick(100, 100);
    EXPECT_EQ(light.holds, std::vector<bool>{false});
    map.onAnnouncement(&other);
    EXPECT_EQ(light.holds, std::vector<bool>{false});
    map.onAnnouncement(&maneuver);
    EXPECT_EQ(light.holds, (std::vector<bool>{false, true}));
    EXPECT_FALSE(light.releasedFlag);
    EXPECT_TRUE(map.nextStreetPane().isVisible());
    // Another light mode ends the rule: the light is held, nothing counts down.
    map.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
    screenHost.automatic = false;
    map.applyLightMode();
    const size_t holds = light.holds.size();
    for (int t = 0; t <= MapDialog::kBacklightReleaseMs; t += 100) map.tick(100, 100);
    EXPECT_EQ(light.holds.size(), holds);
    EXPECT_EQ(light.holds.back(), true);
    EXPECT_FALSE(light.releasedFlag);
}

// The round sign stands at the right, clear of the buttons' column, at
// every screen size (on small screens the buttons are wider than the gap
// the sign keeps to the edge).
TEST_F(MapDialogTest, RoundSignStaysClearOfTheButtons) {
    for (const auto& [w, h] : {std::pair{800, 480}, std::pair{480, 800}, std::pair{320, 240}, std::pair{240, 320}}) {
        MapDialog& map = open(w, h);
        const MapPane& pane = map.pane();
        const Rect sign = pane.roundSign().bounds();
        EXPECT_GE(sign.left, pane.bounds().left) << w << "x" << h;
        for (int button : {MapPane::kZoomOutButton, MapPane::kPositionHoldButton, MapPane::kZoomHoldButton}) {
            EXPECT_LT(sign.right, pane.button(button).bounds().left) << w << "x" << h << " button " << button;
        }
    }
}

TEST_F(MapDialogTest, AlertDistanceTexts) {
    const std::pair<int, const char*> cases[] = {{0, "0 m"},     {350, "350 m"}, {999, "999 m"},
                                                 {1000, "1 km"}, {1499, "1 km"}, {1500, "2 km"}};
    for (const auto& [metres, text] : cases) {
        EXPECT_EQ(alertDistanceMarkup(metres),
                  std::string("<font color=#0000EE><b></b></font><br><font color=#DD0000><i>") + text + "</i></font>");
    }
}

// The speed-camera warnings through the screen's alert display: the speed
// on the round sign, which keeps the automatic light on, and the distance
// in the info text; both print as fields while they show.
TEST_F(MapDialogTest, SpeedCameraWarningsOnTheSignAndTheInfoText) {
    MapDialog& map = open(800, 480);
    auto owned = std::make_unique<FakeBacklight>();
    FakeBacklight& light = *owned;
    map.setBacklight(std::move(owned));
    map.startNavigation();
    AlertDisplay& display = map.alertDisplay();
    display.setSignText("80");
    display.setSignVisible(true);
    EXPECT_TRUE(display.signVisible());
    EXPECT_FALSE(display.signRoadOwned());
    EXPECT_EQ(map.pane().roundSign().text(), "80");
    display.showDistanceLabel(350);
    std::vector<std::string> printed;
    for (const NamedField& f : map.namedFields()) printed.push_back(f.name + "=" + f.text);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "RoundSign=80"), printed.end());
    EXPECT_NE(std::find(printed.begin(), printed.end(), "InfoText=350 m"), printed.end());
    // While the sign shows, a passed maneuver does not let the light go.
    map.updateBacklight(true, false);
    EXPECT_FALSE(light.releasedFlag);
    display.hideDistanceLabel();
    EXPECT_FALSE(map.pane().infoText().isVisible());
    display.setSignText("");
    display.setSignVisible(false);
    EXPECT_EQ(map.pane().roundSign().text(), "");
    map.updateBacklight(true, false);
    EXPECT_TRUE(light.releasedFlag);
}

// In adventure navigation the status button stands in the maneuver sign's
// place: a square of a fifth of the width in landscape, of 30 % in portrait.
TEST_F(MapDialogTest, StatusButtonInAdventureNavigation) {
    for (const auto& [width, height, percent] : {std::tuple{800, 480, 20}, std::tuple{480, 800, 30}}) {
        MapDialog& map = open(width, height);
        bool adventure = false;
        map.adventureMode = [&adventure] { return adventure; };
        map.startNavigation();
        EXPECT_FALSE(map.statusButton().isVisible());
        EXPECT_TRUE(map.maneuverSign().isVisible());
        adventure = true;
        map.layout(map.bounds(), screen->canvas());
        EXPECT_TRUE(map.statusButton().isVisible());
        EXPECT_FALSE(map.maneuverSign().isVisible());
        const Rect& b = map.statusButton().bounds();
        EXPECT_EQ(b.right - b.left + 1, width * percent / 100);
        EXPECT_EQ(b.bottom - b.top, b.right - b.left);
        EXPECT_EQ(b.left, map.maneuverSign().bounds().left);
        EXPECT_EQ(b.top, map.maneuverSign().bounds().top);
        map.handleEvent(1, -5);
        EXPECT_FALSE(map.statusButton().isVisible()) << "the cursor shows the bar only";
        map.adventureMode = nullptr;
    }
}

TEST_F(MapDialogTest, CentringAnnouncesANewCountryOnce) {
    MapDialog& map = open(800, 480);
    uint16_t alerts = 65535;
    map.alertCountry = [&alerts] { return alerts; };
    const MapPoint vaduz{int32_t(9.5209 * 600000), int32_t(47.1410 * 600000)};
    map.centerOn(vaduz.x, vaduz.y, 3.0f);
    EXPECT_EQ(map.pane().centerX, vaduz.x);
    EXPECT_FLOAT_EQ(map.pane().scale, 3.0f);
    EXPECT_TRUE(map.pane().isPositionHeld());
    ASSERT_EQ(screenHost.countries.size(), 1u);
    alerts = screenHost.countries[0];
    EXPECT_EQ(alerts, map_.getFirstCountry());
    map.centerOn(vaduz.x + 100, vaduz.y, 3.0f);
    EXPECT_EQ(screenHost.countries.size(), 1u);
    // Far out at sea no map element names a country.
    map.centerOn(0, 0, 3.0f);
    EXPECT_EQ(screenHost.countries.size(), 1u);
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

TEST_F(MapDialogTest, ProgressShowsTheRemainingDistanceOnlyWhenAhead) {
    loadTexts({{174, "Calculating route"}, {179, "distance unknown"}, {194, "nodes"}, {195, "remaining"}});
    RouteProgressPanel panel;
    panel.setState(RouteProgressPanel::kSearching, 40, 1234, 500, 1500);
    EXPECT_EQ(panel.progressText().rfind("Calculating route...<br>1234 nodes<br>( remaining ", 0), 0u)
        << panel.progressText();
    for (const uint32_t c : {500u, 100u}) {
        panel.setState(RouteProgressPanel::kSearching, 40, 1234, 500, c);
        EXPECT_EQ(panel.progressText(), "Calculating route...<br>1234 nodes<br>( distance unknown )");
    }
}

TEST_F(MapDialogTest, ConfirmationConfirmsItselfOrCancelsTheRoute) {
    MapDialog& map = open(800, 480);
    FakeNavigation navigation;
    navigation.route = true;
    map.setNavigation(&navigation, nullptr);
    // OK about 4.5 s after the summary (the start question needs a waiting route).
    map.openRoutingConfirmation();
    RoutingConfirmationDialog* pane = map.routingConfirmation();
    ASSERT_NE(pane, nullptr);
    screen->flush();
    pane->advance(10000);
    EXPECT_FALSE(pane->reported()) << "no time runs out while the route is computed";
    pane->refreshSummary();
    EXPECT_TRUE(pane->summaryShown());
    for (int t = 0; t + 90 <= RoutingConfirmationDialog::kConfirmMs; t += 90) pane->advance(90);
    EXPECT_FALSE(pane->reported());
    pane->advance(90);
    EXPECT_TRUE(pane->reported());
    EXPECT_EQ(navigation.clears, 0);
    screen->flush();
    // Cancel while computing cancels the route.
    map.openRoutingConfirmation();
    pane = map.routingConfirmation();
    ASSERT_NE(pane, nullptr);
    pane->handleCommand(ENKey_Soft1);
    EXPECT_EQ(navigation.clears, 1);
    screen->flush();
    map.setNavigation(nullptr, nullptr);
}

TEST_F(MapDialogTest, ConfirmationRowsWrapAndAChangedChoiceRoutesAgainOnce) {
    MapDialog& map = open(800, 480);
    FakeNavigation navigation;
    navigation.route = true;
    map.setNavigation(&navigation, nullptr);
    screenHost.choices = {"fastest", false};
    map.openRoutingConfirmation();
    RoutingConfirmationDialog* pane = map.routingConfirmation();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->rowCount(), 2);
    screen->flush();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pane->row(i).caption().colour, pane->textColour) << "row " << i << " reads on the dark pane";
    }
    pane->handleCommand(ENKey_Down);
    EXPECT_EQ(pane->focusedRow(), 1);
    pane->handleCommand(ENKey_Down);
    EXPECT_EQ(pane->focusedRow(), 0) << "past the last row comes the first";
    pane->handleCommand(ENKey_Up);
    EXPECT_EQ(pane->focusedRow(), 1) << "before the first row comes the last";
    // Stepping the mode row stores the choice and routes to the same place again.
    pane->row(0).handleEvent(kEventKindKeyUp, ENKey_Enter);
    pane->advance(90);
    EXPECT_EQ(screenHost.choices.mode, "shortest");
    ASSERT_EQ(navigation.targets.size(), 1u);
    EXPECT_EQ(navigation.targets[0].x, 100);
    EXPECT_EQ(navigation.clears, 1);
    screen->flush();
    map.setNavigation(nullptr, nullptr);
}

}  // namespace
}  // namespace korvel::test
