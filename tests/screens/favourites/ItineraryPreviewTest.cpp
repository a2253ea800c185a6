// The itinerary preview over the map screen on the demo card: a waypoint
// named or by its position, the whole itinerary fitted into the pane with
// its waypoints marked, and the view's own markers back once it closes.
#include "fakes/FakeMapViewHost.h"
#include "screens/favourites/ItineraryPreviewDialog.h"

#include "datafile/PageCache.h"
#include "favourites/PointItem.h"
#include "geometry/GeoAngle.h"
#include "graphics/canvas/PixelRules.h"
#include "mapdata/MapFile.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RoutingFixture.h"
#include "navigation/session/RouteFollower.h"
#include "screens/map/MapDialog.h"
#include "storage/DBManager.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace korvel::test {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

struct PlainViewHost : test::FakeMapViewHost {};

struct NoItineraryHost : ItineraryHost {
    uint32_t clockSeconds() const override { return 1000; }
    void routeCalculation(uint32_t) override {}
    void postEvent(int, intptr_t) override {}
    void drivenItinerarySaved(int) override {}
};

class ItineraryPreviewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!std::filesystem::exists(kCard + "/data/day.xml")) GTEST_SKIP() << "demo card not built";
        ASSERT_TRUE(map_.open(kCard + "/maps/LIE_OSM.map")) << map_.lastError();
        MapDialogSetup setup;
        setup.host = &viewHost_;
        setup.menuHost = &test::testHosts().menu;
        setup.places = &test::testHosts().menu;
        setup.screenHost = &test::testHosts().mapScreen;
        setup.stack = &screen;
        setup.templatePath = kCard + "/data/day.xml";
        setup.maps = {&map_};
        std::string error;
        std::unique_ptr<MapDialog> dialog = MapDialog::create(setup, error);
        ASSERT_TRUE(dialog) << error;
        mapScreen = dialog.release();
        screen.makeRoot(mapScreen, false);
        screen.flush();
    }
    void TearDown() override {
        screen.destroyAll();
        UiTest::TearDown();
    }
    // Shows the preview and waits for a frame of the view it asked for.
    void showAndDraw(ItineraryPreviewDialog* preview) {
        screen.show(preview);
        MapView& view = mapScreen->mapView();
        // A frame the preview asked for may be under way: it is let finish,
        // for a forced request would abort it.
        for (int i = 0; i < 500 && view.state() != MapView::Idle; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const uint64_t before = view.framesDrawn();
        view.requestRedraw(false);
        for (int i = 0; i < 500 && (view.framesDrawn() == before || view.state() != MapView::Idle); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(view.framesDrawn(), before);
        preview->invalidate();
        screen.flush();
    }

    TestScreen screen{800, 480};
    PlainViewHost viewHost_;
    ScopedPageCache cache_;
    MapFile map_;
    MapDialog* mapScreen = nullptr;
};

// A named waypoint shows its name, an unnamed one its position; either is
// marked at the preview's scale until the right soft key closes the
// preview, which gives the view back the markers it had.
TEST_F(ItineraryPreviewTest, AWaypointIsShownNamedOrByItsPosition) {
    MapView& view = mapScreen->mapView();
    const std::vector<MapPoint> routeMarkers = {{5712000, 28284000}};
    view.routePoints = routeMarkers;
    struct Case {
        const char* name;
        std::string caption;
    };
    const int32_t x = 5714000, y = 28290000;
    const Case cases[] = {
        {"Rathaus", "Trip: Rathaus"},
        {"", "Trip: " + formatCoordinates(x, y, "")},
    };
    for (const Case& c : cases) {
        PointItem point;
        point.name = c.name;
        point.x = x;
        point.y = y;
        auto* preview = new ItineraryPreviewDialog({test::testHosts().favourites, screen}, &view, point, "Trip");
        showAndDraw(preview);
        EXPECT_EQ(preview->actionBar().caption().text(), c.caption);
        EXPECT_EQ(view.routePoints, (std::vector<MapPoint>{MapPoint{x, y}}));
        EXPECT_EQ(preview->pane().centerX, x);
        EXPECT_EQ(preview->pane().centerY, y);
        EXPECT_FLOAT_EQ(preview->pane().scale, ItineraryPreviewDialog::kPointScale);
        // The pane's orange flag stands where the view put the point.
        ASSERT_EQ(view.routeScreenPoints.size(), 1u);
        const Rect& pane = preview->pane().bounds();
        const MapPoint at = view.routeScreenPoints[0];
        ASSERT_NE(at.x, MapView::kUnset);
        const RouteFlags& flags = preview->pane().flags();
        ASSERT_TRUE(flags.shows(RouteFlags::kOrange));
        const UIPoint pole = flags.standsOn(RouteFlags::kOrange);
        EXPECT_NEAR(pole.x, pane.left + at.x, 1);
        EXPECT_NEAR(pole.y, pane.top + at.y - view.frameOffsetY(), 1);

        preview->handleEvent(kEventKindKeyUp, ENKey_Soft2);
        screen.flush();
        EXPECT_EQ(screen.top(), mapScreen);
        EXPECT_EQ(view.routePoints, routeMarkers) << c.caption;
    }
}

// The whole itinerary: every waypoint is marked inside the pane and the
// itinerary's lines are drawn while the preview lasts.
TEST_F(ItineraryPreviewTest, TheItineraryFitsThePaneWithItsWaypointsMarked) {
    AppEnvironment environment;
    environment.setRootFolder(demoCardFolder());
    MapRegistry registry(environment);
    registry.scanMaps();
    ASSERT_EQ(registry.count(), 1);
    RecordingHost routing;
    FakeGuidance guidance;
    RouteFinder finder(registry, routing);
    RouteFollower follower(finder, guidance);
    NoItineraryHost itineraryHost;
    DBManager db;
    Itinerary itinerary(finder, itineraryHost, db);
    std::vector<Waypoint> stops;
    for (const auto& [lat, lon] : {std::pair{47.2406, 9.5276}, {47.1410, 9.5215}, {47.0662, 9.5006}}) {
        stops.push_back(Waypoint::fromPick(pickAt(registry, lat, lon), "stop"));
    }
    itinerary.assign("Ruggell, Vaduz, Balzers", 7, stops, 0);

    MapView& view = mapScreen->mapView();
    auto* preview = new ItineraryPreviewDialog({test::testHosts().favourites, screen}, &view, itinerary);
    showAndDraw(preview);
    EXPECT_FALSE(preview->pointMode());
    EXPECT_EQ(preview->markers().size(), 3u);
    EXPECT_TRUE(view.itineraryOverview);
    EXPECT_EQ(preview->actionBar().caption().text(), "Ruggell, Vaduz, Balzers");
    ASSERT_EQ(view.routeScreenPoints.size(), 3u);
    for (const MapPoint& at : view.routeScreenPoints) {
        EXPECT_NE(at.x, MapView::kUnset) << "every waypoint lies in the frame";
    }

    preview->handleEvent(kEventKindKeyUp, ActionBarPane::kMenuCommand);
    screen.flush();
    EXPECT_EQ(screen.top(), mapScreen);
    EXPECT_FALSE(view.itineraryOverview);
    EXPECT_TRUE(view.routePoints.empty());
}

}  // namespace
}  // namespace korvel::test
