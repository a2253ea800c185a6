// The map view on the demo card: a simulated drive, the world raster and the
// imagery taking over from the vector map, and the names placed on it.
#include "MapViewFixture.h"
#include "routing/RouteLine.h"

#include "core/events/AppEvents.h"
#include "datafile/PageCache.h"
#include "datafile/PoiIconTable.h"
#include "datafile/ZbiArchive.h"
#include "geometry/WorldUnits.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/image/Image.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/traffic/TrafficControl.h"
#include "storage/DBManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

namespace korvel {
namespace {

using test::FakeHost;
using test::waitUntil;

constexpr int kWidth = 480, kHeight = 320;

class MapViewDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(test::kDemoCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
        ASSERT_TRUE(map_.open(test::kDemoCard + "/maps/LIE_OSM.map")) << map_.lastError();
        host_.data = test::kDemoCard;
        host_.maps = test::kDemoCard + "/maps";
        view_ = std::make_unique<MapView>(painter_, host_, nullptr);
        view_->setMaps({&map_});
        view_->collectPoiCategories();
        ASSERT_TRUE(view_->loadTemplate(test::kDemoCard + "/data/day.xml"));
        view_->setScreenAnchor(kWidth / 2, kHeight / 2);
    }
    void TearDown() override {
        if (view_) view_->setRouteSource(nullptr);
        view_.reset();
    }

    // Shows the view and waits for the frame. A changed view asks for its
    // own frame; a forced request on top could abort that quick frame.
    void show(MapPoint centre, float scale, uint16_t rotation = 0) {
        const uint64_t before = view_->framesDrawn();
        const bool changed = view_->setView(centre.x, centre.y, scale, rotation, false);
        if (!view_->frontFrame()) {
            view_->resize(kWidth, kHeight);
            view_->setSuspended(false);
        } else if (!changed) {
            view_->requestRedraw(false);
        }
        ASSERT_TRUE(waitUntil([&] { return view_->framesDrawn() > before && view_->state() == MapView::Idle; }));
    }
    uint32_t drawnMask() const { return view_->layerMask & ~MapRenderer::kLabels; }
    // Pixels of the front frame in the colour (ARGB) within `radius` of the
    // frame's centre.
    int pixelsOf(uint32_t argb, int radius = kHeight) const {
        const uint16_t colour = argbTo565(argb);
        int count = 0;
        view_->withFrontFrame([&](const uint16_t* pixels, int w, int h) {
            for (int y = std::max(0, h / 2 - radius); y < std::min(h, h / 2 + radius); ++y)
                for (int x = std::max(0, w / 2 - radius); x < std::min(w, w / 2 + radius); ++x)
                    count += pixels[size_t(y) * size_t(w) + size_t(x)] == colour;
        });
        return count;
    }
    // The demo's route, Ruggell to Balzers, drawn through its finder.
    void showDemoRoute() {
        ASSERT_EQ(demoRoute_.compute(test::kDemoCard, ruggell_, balzers_), "");
        view_->setRouteSource(demoRoute_.finder());
    }

    ScopedPageCache cache_;
    MapFile map_;
    FakeHost host_;
    OverlayPainter painter_{""};
    std::unique_ptr<MapView> view_;
    const MapPoint vaduz_{degreesToUnitsD(9.5215), degreesToUnitsD(47.1410)};
    const MapPoint ruggell_{degreesToUnitsD(9.5276), degreesToUnitsD(47.2406)};
    const MapPoint balzers_{degreesToUnitsD(9.5006), degreesToUnitsD(47.0662)};
    // Declared after the view: destroyed first, the view never draws a gone route.
    tools::CardRoute demoRoute_;
};

TEST_F(MapViewDemoTest, FollowsADriveWithThePositionOnTheRoute) {
    tools::CardRoute card;
    const std::string reason =
        card.compute(test::kDemoCard, vaduz_, {degreesToUnitsD(9.6090), degreesToUnitsD(47.1020)});
    ASSERT_EQ(reason, "");
    const std::vector<MapPoint> route = card.line();
    view_->setRouteSource(card.finder());
    // Nobody follows this route: all of it shows in the inactive colour.
    const uint16_t routeColour = argbTo565(view_->scheme().route[1].fill);
    int steps = 0, onRoute = 0;
    uint64_t frames = view_->framesDrawn();
    // Every 15th point of the route's geometry, the vehicle placed there.
    for (size_t i = 0; i < route.size(); i += 15) {
        MatchRecord vehicle;
        vehicle.state = MatchRecord::kOnRoad;
        vehicle.speedKmh = 50;
        vehicle.position = route[i];
        host_.setVehicle(vehicle);
        show(route[i], 4.0f);
        ++steps;
        EXPECT_GT(view_->framesDrawn(), frames);
        frames = view_->framesDrawn();
        ASSERT_NEAR(view_->gpsScreen.x, kWidth / 2, 1) << "step " << i;
        ASSERT_NEAR(view_->gpsScreen.y, kHeight / 2, 1);
        bool found = false;
        view_->withFrontFrame([&](const uint16_t* pixels, int w, int) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    found |= pixels[size_t(view_->gpsScreen.y + dy) * size_t(w) + size_t(view_->gpsScreen.x + dx)] ==
                             routeColour;
        });
        onRoute += found;
    }
    ASSERT_GT(steps, 5);
    // Names may cover the route here and there.
    EXPECT_GE(onRoute * 10, steps * 8) << onRoute << " of " << steps;
}

TEST_F(MapViewDemoTest, WorldRasterAloneWhileAnimatingUnderTheMapAtRestAndLatched) {
    host_.animationStepMs = 50;
    show(vaduz_, 25000.0f);
    EXPECT_EQ(drawnMask(), 0u);
    EXPECT_EQ(painter_.rasterBackdrop, 1);
    EXPECT_TRUE(view_->worldRasterLatched());
    show(vaduz_, 2500.0f);
    EXPECT_EQ(drawnMask(), 0u);  // latched above 2000
    show(vaduz_, 2000.0f);
    EXPECT_EQ(drawnMask(), MapRenderer::kVectorMapMask);
    EXPECT_FALSE(view_->worldRasterLatched());

    host_.animationStepMs = 500;
    show(vaduz_, 25000.0f);
    EXPECT_EQ(drawnMask(), MapView::kWorldUnderMapMask & ~MapRenderer::kLabels);
    EXPECT_FALSE(view_->worldRasterLatched());
    // On a route the vector map stays.
    host_.idle = false;
    show(vaduz_, 30000.0f);
    EXPECT_EQ(drawnMask(), MapRenderer::kVectorMapMask);
    EXPECT_FALSE(view_->worldRaster().error());
}

TEST_F(MapViewDemoTest, ImageryTakesTheLevelScaleAndLeavesWhenZoomedOut) {
    host_.mapScreen = true;
    host_.maps = test::kImageryCard + "/maps";
    view_->rasterLayer().init();
    show(vaduz_, 5.0f);
    EXPECT_EQ(drawnMask(), MapView::kImageryMask & ~MapRenderer::kLabels);
    EXPECT_FLOAT_EQ(view_->drawnScale, 2.7f);
    EXPECT_EQ(painter_.imageryPass, 1);
    EXPECT_EQ(painter_.rasterBackdrop, 1);
    show(vaduz_, 40.0f);
    EXPECT_EQ(drawnMask(), MapRenderer::kVectorMapMask);
    EXPECT_EQ(painter_.imageryPass, 0);
    EXPECT_EQ(painter_.rasterBackdrop, 0);
}

// The imagery card's raster imagery is north up only; turned by a moving
// vehicle's heading, the view shows the aerial photographs in the same
// sector (east up), laid out turned, rather than the vector map.
TEST_F(MapViewDemoTest, AMovingViewTurnsTheAerialPhotographsBySectors) {
    host_.mapScreen = true;
    host_.data = test::kImageryCard;
    host_.maps = test::kImageryCard + "/maps";
    view_ = std::make_unique<MapView>(painter_, host_, nullptr);
    view_->setMaps({&map_});
    ASSERT_TRUE(view_->loadTemplate(test::kDemoCard + "/data/day.xml"));
    view_->setScreenAnchor(kWidth / 2, kHeight / 2);
    MatchRecord moving;
    moving.state = MatchRecord::kOnRoad;
    moving.speedKmh = 40;
    host_.setVehicle(moving);
    // (rotation, sector letter, view turned by) for headings in each sector.
    const struct {
        uint16_t rotation;
        char letter;
        uint16_t turned;
    } cases[] = {{100, 'E', 90}, {185, 'S', 180}, {300, 'W', 270}, {20, 'N', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        show(vaduz_, 5.0f, c.rotation);
        if (c.letter != 'N') {
            EXPECT_EQ(view_->rasterLayer().orientation.letter, c.letter);
        }
        ASSERT_EQ(drawnMask(), MapView::kImageryMask & ~MapRenderer::kLabels);
        EXPECT_EQ(view_->drawnRotation, c.turned);
        // Pixel probes: the photographs' colour at the centre fills the
        // frame but for the map's own marks.
        uint16_t centre = 0;
        view_->withFrontFrame(
            [&](const uint16_t* pixels, int w, int h) { centre = pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)]; });
        int same = 0;
        view_->withFrontFrame([&](const uint16_t* pixels, int w, int h) {
            same = int(std::count(pixels, pixels + size_t(w) * size_t(h), centre));
        });
        EXPECT_GT(same, kWidth * kHeight / 2);
    }
}

TEST_F(MapViewDemoTest, NamesArePlacedOnceAndWithinTheLimit) {
    show(vaduz_, 6.0f);
    view_->settle();
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle && view_->qualityFrame(); }));
    ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    const int places = painter_.firstRoadLabel();
    const int all = painter_.labelCount();
    ASSERT_GT(all - places, 3) << "road names";
    std::set<std::string> texts;
    for (int i = places; i < all; ++i) {
        const LabelSlot& slot = painter_.labels()[size_t(i)];
        EXPECT_TRUE(texts.insert(slot.text).second) << "twice: " << slot.text;
        EXPECT_TRUE(slot.kind == 2 || slot.kind == 3);
        EXPECT_GT(slot.width, 0);
    }
    // The label table fills up: later names still take their room but are not kept.
    painter_.labelLimit = 2;
    painter_.placePlaceLabels();
    painter_.placeRoadLabels();
    EXPECT_EQ(painter_.labelCount(), 2);
    painter_.labelLimit = OverlayPainter::kLabelLimit;
    // Without road names the place names are unchanged.
    painter_.noRoadLabels = 1;
    painter_.placePlaceLabels();
    painter_.placeRoadLabels();
    EXPECT_EQ(painter_.labelCount(), places);
    EXPECT_EQ(painter_.firstRoadLabel(), places);
}

TEST_F(MapViewDemoTest, TurnArrowAtTheFirstManeuverUntilScale40) {
    showDemoRoute();
    const RouteSegment* maneuver = demoRoute_.finder()->currentRoute()->head();
    while (maneuver && !maneuver->maneuverGeometry) maneuver = maneuver->next;
    ASSERT_NE(maneuver, nullptr);
    // The arrow's head lies at the end of its geometry, past the junction.
    const MapPoint tip = maneuver->maneuverGeometry->points().back();
    const uint32_t arrowFill = view_->scheme().maneuver[1].fill;
    show(tip, 8.0f);
    EXPECT_GT(pixelsOf(arrowFill, 40), 30);
    EXPECT_GT(view_->lines.topCount(), 0);
    show(tip, 40.0f);
    EXPECT_EQ(pixelsOf(arrowFill), 0);
    EXPECT_GT(pixelsOf(view_->scheme().route[1].fill), 0) << "the route itself stays";
}

TEST_F(MapViewDemoTest, BlockedRoadAndTrafficOnTheRoute) {
    showDemoRoute();
    RouteFinder& finder = *demoRoute_.finder();
    // A long segment in the middle of the route.
    const RouteSegment* s = finder.currentRoute()->head();
    for (int i = 0; s && (i < 60 || s->lengthMetres < 150); ++i) s = s->next;
    ASSERT_NE(s, nullptr);
    PointBuffer points;
    ASSERT_NE(s->map->readElementPolyline(s->elementId(), points), MapFile::kBadElement);
    const MapPoint middle = points[points.size() / 2];

    show(middle, 4.0f);
    EXPECT_EQ(view_->blocked.count(), 0);
    EXPECT_EQ(pixelsOf(view_->scheme().scalars[0].fill, 20), 0);

    TrafficControl traffic(finder.trafficRouting());
    view_->setRouteSource(&finder, &traffic);
    traffic.setBlockedRoads(s, s->next);
    ASSERT_EQ(traffic.addTrafficSegment(*s->entry, s->elementId(), std::make_unique<TrafficEvent>()), 1);
    show(middle, 4.5f);
    EXPECT_GT(view_->blocked.count(), 0);
    EXPECT_GT(pixelsOf(view_->scheme().scalars[0].fill, 20), 20) << "blocked colour on the road";
    bool marked = false;
    for (const ScreenLine& l : view_->lines) marked |= (l.kind & 32) != 0;
    EXPECT_TRUE(marked) << "the link with traffic is marked";
    view_->setRouteSource(nullptr);
}

TEST_F(MapViewDemoTest, PoiSymbolsOfVaduzAtStreetScale) {
    ImageCache cache;
    ZbiArchive archive;
    PoiIconTable icons;
    ASSERT_TRUE(archive.open(test::kDemoCard + "/images.zbi"));
    ASSERT_TRUE(icons.load(archive));
    cache.setImagesArchive(&archive);
    setGlobalImageCache(&cache);
    painter_.setPoiIcons(&icons);
    for (int g = 0; g < PoiVisibility::kGroups; ++g) view_->pois().setPoiGroupVisible(g, true);
    for (int c = 0; c < PoiVisibility::kCategories; ++c) view_->pois().setPoiCategoryVisible(c, true);
    show(vaduz_, 8.0f);

    const PoiMarker* restaurant = nullptr;
    for (const PoiMarker& m : view_->markers)
        if (std::string(icons.categoryIconName(m.category)) == "restaurant" && m.x > 20 && m.y > 20 &&
            m.x < kWidth - 20 && m.y < kHeight - 20)
            restaurant = &m;
    ASSERT_NE(restaurant, nullptr) << "a restaurant in the middle of Vaduz";
    const int size = painter_.iconSizeFor(restaurant->y);
    Image* icon = cache.get("pois/" + std::to_string(size) + "/restaurant", true);
    ASSERT_NE(icon, nullptr);
    // The icon's opaque pixels (blue, green, red, alpha) stand in the frame
    // where the icon was drawn (names may cover a few).
    int opaque = 0, shown = 0;
    view_->withFrontFrame([&](const uint16_t* pixels, int w, int h) {
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x) {
                const uint8_t* p = icon->pixels.get() + (size_t(y) * size_t(icon->width) + size_t(x)) * 4;
                if (p[3] != 255) continue;
                const int fx = restaurant->x - size / 2 + x, fy = restaurant->y - size / 2 + y;
                if (fx < 0 || fy < 0 || fx >= w || fy >= h) continue;
                ++opaque;
                shown += pixels[size_t(fy) * size_t(w) + size_t(fx)] ==
                         argbTo565(0xFF000000u | p[2] << 16 | p[1] << 8 | p[0]);
            }
    });
    cache.release(icon->name.c_str());
    ASSERT_GT(opaque, 20);
    EXPECT_GE(shown * 10, opaque * 8) << shown << " of " << opaque;

    painter_.setPoiIcons(nullptr);
    setGlobalImageCache(nullptr);
}

// The country picture shows the route, not the towns' icons; the street
// picture shows them; and no icon is drawn in a colour the route could be
// taken for.
TEST_F(MapViewDemoTest, PoisKeepToTheirScalesAndOffTheRouteColours) {
    for (int g = 0; g < PoiVisibility::kGroups; ++g) view_->pois().setPoiGroupVisible(g, true);
    for (int c = 0; c < PoiVisibility::kCategories; ++c) view_->pois().setPoiCategoryVisible(c, true);
    const MapPoint middle{(ruggell_.x + balzers_.x) / 2, (ruggell_.y + balzers_.y) / 2};
    show(middle, 164.0f);
    EXPECT_EQ(view_->markers.count(), 0) << "icons at country scale";
    show(vaduz_, 20.0f);
    EXPECT_GT(view_->markers.count(), 10) << "icons of Vaduz at town scale";

    ImageCache cache;
    ZbiArchive archive;
    PoiIconTable icons;
    ASSERT_TRUE(archive.open(test::kDemoCard + "/images.zbi"));
    ASSERT_TRUE(icons.load(archive));
    cache.setImagesArchive(&archive);
    // Near means within 40 in every channel of a route colour of either template.
    std::vector<uint32_t> routeColours;
    for (const char* name : {"day.xml", "night.xml"}) {
        ASSERT_TRUE(view_->loadTemplate(test::kDemoCard + "/data/" + name));
        for (const ColourPair& c : view_->scheme().route) routeColours.push_back(c.fill);
    }
    const auto near = [](uint32_t a, const uint8_t* bgra) {
        return std::abs(int((a >> 16) & 0xFF) - bgra[2]) < 40 && std::abs(int((a >> 8) & 0xFF) - bgra[1]) < 40 &&
               std::abs(int(a & 0xFF) - bgra[0]) < 40;
    };
    int checked = 0;
    for (uint32_t c = 0; c < PoiVisibility::kCategories; ++c) {
        const char* name = icons.categoryIconName(c);
        if (!name || !*name) continue;
        Image* icon = cache.get(std::string("pois/24/") + name, true);
        if (!icon) continue;
        ++checked;
        int nearRoute = 0;
        for (int i = 0; i < icon->width * icon->height; ++i) {
            const uint8_t* p = icon->pixels.get() + size_t(i) * 4;
            if (p[3] < 128) continue;
            for (uint32_t route : routeColours) nearRoute += near(route, p);
        }
        EXPECT_EQ(nearRoute, 0) << name;
        cache.release(icon->name.c_str());
    }
    EXPECT_GT(checked, 20);
}

TEST_F(MapViewDemoTest, ItineraryPreviewDrawnAlongItsRoads) {
    struct Host : ItineraryHost {
        uint32_t clockSeconds() const override { return 1000; }
        void routeCalculation(uint32_t) override {}
        void postEvent(int code, intptr_t) override { lastEvent = code; }
        void drivenItinerarySaved(int) override {}
        int lastEvent = 0;
    } host;
    // The route finder of the card, with no route yet: the preview's legs
    // are computed by its worker.
    ASSERT_EQ(demoRoute_.compute(test::kDemoCard, ruggell_, balzers_), "");
    RouteFinder& finder = *demoRoute_.finder();
    finder.clearRoute(true, false);
    DBManager db;
    Itinerary itinerary(finder, host, db);
    std::vector<Waypoint> stops;
    for (MapPoint p : {ruggell_, vaduz_, balzers_})
        stops.push_back(Waypoint::fromPick(findNearestRoad(demoRoute_.registry(), p, 2000), "stop"));
    itinerary.computePreview("trip", 1, stops);
    for (int leg = 0; leg < 4 && itinerary.preview() && itinerary.preview()->state == PreviewState::Computing; ++leg) {
        ASSERT_TRUE(finder.waitForWorker(60000));
        finder.step(100);
        if (host.lastEvent == kEventItineraryRouteUpdate) itinerary.computeNextLeg();
    }
    ASSERT_NE(itinerary.preview(), nullptr);
    ASSERT_EQ(itinerary.preview()->state, PreviewState::Complete);

    view_->setRouteSource(&finder);
    const uint32_t lineColour = view_->scheme().route[0].fill;
    show(vaduz_, 20.0f);
    EXPECT_EQ(view_->lines.count(), 0) << "without the overview only a route is drawn";
    view_->itineraryOverview = true;
    show(vaduz_, 21.0f);
    EXPECT_GT(view_->lines.count(), 10);
    EXPECT_GT(pixelsOf(lineColour), 100);
    view_->setRouteSource(nullptr);
}

}  // namespace
}  // namespace korvel
