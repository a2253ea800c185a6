/*
 * Keeps the traffic feed current. refresh() cancels or arms the timer, and each tick makes the map
 * screen the download listener again and calls requestFeed(). That picks the country from the road
 * nearest the map's centre and asks the favourites store; if the store accepts, the map screen
 * learns that a job has started.
 */
#include "app/AppTrafficRefresh.h"

#include "app/AppRouting.h"
#include "app/AppWings.h"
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

// Static because the timer takes a plain function and a pointer. `self` is the object that
// refresh() passed, which must outlive the armed timer.
void AppTrafficRefresh::onTimer(uint32_t /*id*/, void* self) {
    auto* refresh = static_cast<AppTrafficRefresh*>(self);
    refresh->screens_.downloadListener = refresh->screens_.mapScreen;
    refresh->requestFeed();
}

void AppTrafficRefresh::refresh(bool enable, bool request) {
    // Cancelled in every case, so switching on with an interval of 0 leaves no earlier timer
    // running.
    online_.trafficTimer.cancel();
    DialogStack* stack = screens_.dialogStack.get();
    if (!enable) {
        // Switching off only redraws the map; a feed already asked for is not called back.
        if (stack != nullptr && screens_.mapScreen != nullptr) {
            screens_.mapScreen->invalidate();
        }
        return;
    }
    if (online_.trafficInterval != 0) {
        // Seconds become thousandths: 300 gives 300000.
        online_.trafficTimer.restart(uint32_t(online_.trafficInterval) * 1000, &onTimer, this);
    }
    if (screens_.mapScreen != nullptr) {
        screens_.mapScreen->invalidate();
        screens_.downloadListener = screens_.mapScreen;
    }
    if (request) {
        requestFeed();
    }
}

void AppTrafficRefresh::requestFeed() {
    FavouritesDB* store = stores_.favourites.get();
    if (store == nullptr) {
        return;
    }
    int country = kDefaultTrafficCountry;
    MapPoint position{0, 0};
    uint16_t radius = 0;
    if (navigation_.routing) {
        AppRouting& routing = *navigation_.routing;
        const RoadPick road = routing.nearestRoad(routing.mapViewCentre(), 0);
        if (road.valid() && road.hit.map != nullptr) {
            const std::vector<uint16_t>& countries = road.hit.map->countries();
            // The first country of the map file decides: a list of 40 and 172 asks for 40, with
            // position and radius. An empty list gives 65535, which also differs from the default
            // and so sends both.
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
        // The cast yields null for a missing screen as well as for one of another type, and
        // neither is notified.
        if (auto* screen = dynamic_cast<MapDialog*>(screens_.mapScreen); screen != nullptr) {
            screen->onJobStarted();
        }
    }
}

bool AppTrafficRefresh::jobRunning() const {
    return stores_.favourites && stores_.favourites->trafficFeedPending();
}

}  // namespace korvel
