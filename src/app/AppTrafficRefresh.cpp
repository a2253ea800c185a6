#include "app/AppTrafficRefresh.h"

#include "app/AppRouting.h"
#include "app/Application.h"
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

}  // namespace

void AppTrafficRefresh::onTimer(uint32_t /*id*/, void* self) {
    auto* refresh = static_cast<AppTrafficRefresh*>(self);
    refresh->app_.screens().downloadListener = refresh->app_.screens().mapScreen;
    refresh->requestFeed();
}

void AppTrafficRefresh::refresh(bool enable, bool request) {
    app_.online().trafficTimer.cancel();
    DialogStack* stack = app_.dialogStack();
    if (!enable) {
        if (stack != nullptr && app_.screens().mapScreen != nullptr) {
            app_.screens().mapScreen->invalidate();
        }
        return;
    }
    if (app_.online().trafficInterval != 0) {
        app_.online().trafficTimer.restart(uint32_t(app_.online().trafficInterval) * 1000, &onTimer, this);
    }
    if (app_.screens().mapScreen != nullptr) {
        app_.screens().mapScreen->invalidate();
        app_.screens().downloadListener = app_.screens().mapScreen;
    }
    if (request) {
        requestFeed();
    }
}

void AppTrafficRefresh::requestFeed() {
    FavouritesDB* store = app_.stores().favourites.get();
    if (store == nullptr) {
        return;
    }
    int country = kDefaultTrafficCountry;
    MapPoint position{0, 0};
    uint16_t radius = 0;
    if (app_.navigation().routing) {
        AppRouting& routing = *app_.navigation().routing;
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
                                                     unitsToDegreesD(position.y), radius, nullptr);
    std::fprintf(stderr, "traffic: feed of country %d %s\n", country, requested ? "requested" : "not requested");
    if (requested) {
        if (auto* screen = dynamic_cast<MapDialog*>(app_.screens().mapScreen); screen != nullptr) {
            screen->onJobStarted();
        }
    }
}

bool AppTrafficRefresh::jobRunning() const {
    return app_.stores().favourites && app_.stores().favourites->trafficFeedPending();
}

}  // namespace korvel
