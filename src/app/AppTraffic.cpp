// The traffic feed: its periodic refresh, the request for the country under
// the map view, and the route finder's events as the favourites store and
// the map see them.
#include "app/AppTraffic.h"

#include "app/AppRouting.h"
#include "app/Application.h"
#include "app/RouteFinderTraffic.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "screens/map/MapDialog.h"

#include <cstdio>

namespace korvel {

namespace {

// Without a road under the view the feed is asked for this country, with
// no position; for any other country the position and this radius go along.
constexpr int kDefaultTrafficCountry = 172;
constexpr uint16_t kTrafficRadius = 50000;

RouteFinderTraffic* finderTraffic(Application& app, std::unique_ptr<RouteFinderTraffic>& made) {
    if (!app.navigation.routing) {
        return nullptr;
    }
    made = std::make_unique<RouteFinderTraffic>(app.navigation.routing->finder().traffic());
    return made.get();
}

MapDialog* trafficScreen(const Application& app) {
    return dynamic_cast<MapDialog*>(app.screens.mapScreen);
}

void onTrafficTimer(uint32_t /*id*/, void* argument) {
    auto* app = static_cast<Application*>(argument);
    app->screens.downloadListener = app->screens.mapScreen;
    app->requestTrafficFeed();
}

}  // namespace

std::vector<FeedTrafficEvent> AppTrafficEvents::trafficEvents() const {
    std::unique_ptr<RouteFinderTraffic> traffic;
    return finderTraffic(app_, traffic) != nullptr ? traffic->trafficEvents() : std::vector<FeedTrafficEvent>{};
}

void AppTrafficEvents::addTrafficEvent(const FeedTrafficEvent& event) {
    std::unique_ptr<RouteFinderTraffic> traffic;
    if (finderTraffic(app_, traffic) != nullptr) {
        traffic->addTrafficEvent(event);
    }
}

void AppTrafficEvents::clearTraffic() {
    std::unique_ptr<RouteFinderTraffic> traffic;
    if (finderTraffic(app_, traffic) != nullptr) {
        traffic->clearTraffic();
    }
}

void AppTrafficEvents::requestTrafficCheck() {
    std::unique_ptr<RouteFinderTraffic> traffic;
    if (finderTraffic(app_, traffic) != nullptr) {
        traffic->requestTrafficCheck();
    }
}

std::vector<OverlayItem> AppOverlaySource::favouritesInBox(const MapRect& box, int32_t zoomLevel) {
    std::vector<OverlayItem> items;
    FavouritesDB* store = app_.stores.favourites.get();
    if (store == nullptr) {
        return items;
    }
    std::unique_ptr<SortedPointList> list = store->favouritesInBox(box.minX, box.maxY, box.maxX, box.minY);
    for (size_t i = 0; list && i < list->size(); ++i) {
        const PointItem& item = (*list)[i];
        const FavouritesDB::CategoryRange range = store->categoryRange(item.categoryId);
        const bool shown = range.maxDistance != 0 && uint32_t(zoomLevel) >= range.minDistance &&
                           uint32_t(zoomLevel) <= range.maxDistance;
        items.push_back({MapPoint{item.x, item.y}, item.iconName, shown});
    }
    std::unique_ptr<SortedPointList> traffic;
    store->overlayItemsInBox(box.minX, box.maxY, box.maxX, box.minY, traffic);
    const bool trafficShown = traffic && store->categoryVisibility(store->groupIdByName("traffic"));
    for (size_t i = 0; traffic && i < traffic->size(); ++i) {
        const PointItem& item = (*traffic)[i];
        items.push_back({MapPoint{item.x, item.y}, item.iconName, trafficShown});
    }
    return items;
}

std::string AppOverlaySource::dataFolder() const {
    return app_.environment.dataFolder;
}

void Application::refreshTraffic(bool enable, bool request) {
    online.trafficTimer.cancel();
    DialogStack* stack = dialogStack();
    if (!enable) {
        if (stack != nullptr && screens.mapScreen != nullptr) {
            screens.mapScreen->invalidate();
        }
        return;
    }
    if (online.trafficInterval != 0) {
        online.trafficTimer.restart(uint32_t(online.trafficInterval) * 1000, &onTrafficTimer, this);
    }
    if (screens.mapScreen != nullptr) {
        screens.mapScreen->invalidate();
        screens.downloadListener = screens.mapScreen;
    }
    if (request) {
        requestTrafficFeed();
    }
}

void Application::requestTrafficFeed() {
    FavouritesDB* store = stores.favourites.get();
    if (store == nullptr) {
        return;
    }
    int country = kDefaultTrafficCountry;
    MapPoint position{0, 0};
    uint16_t radius = 0;
    if (navigation.routing) {
        AppRouting& routing = *navigation.routing;
        const RoadPick road = routing.nearestRoad(routing.mapViewCentre(), 0);
        if (road.valid() && road.hit.map != nullptr) {
            const std::vector<uint16_t>& countries = road.hit.map->countries();
            country = countries.empty() ? 65535 : countries.front();
            if (country != kDefaultTrafficCountry) {
                position = road.hit.nearest;
                radius = kTrafficRadius;
            }
        }
    }
    const bool requested = store->requestDynamicFeed("traffic", country, {}, unitsToDegreesD(position.x),
                                                     unitsToDegreesD(position.y), radius, false);
    std::fprintf(stderr, "traffic: feed of country %d %s\n", country, requested ? "requested" : "not requested");
    if (requested) {
        if (MapDialog* screen = trafficScreen(*this); screen != nullptr) {
            screen->onJobStarted();
        }
    }
}

bool Application::trafficJobRunning() const {
    return stores.favourites && stores.favourites->trafficFeedPending();
}

}  // namespace korvel
