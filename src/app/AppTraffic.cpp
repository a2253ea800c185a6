// The route finder's traffic events as the favourites store and the map see
// them.
#include "app/AppTraffic.h"

#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "app/RouteFinderTraffic.h"
#include "core/config/AppEnvironment.h"
#include "core/threading/LockUnless.h"
#include "storage/DBManager.h"

#include <mutex>

namespace korvel {

namespace {

// Makes a short-lived adapter over the routing's traffic. The caller's `made` owns it and the
// returned pointer is only borrowed, so neither may be used after the caller returns. Without
// routing the result is null and `made` stays untouched.
RouteFinderTraffic* finderTraffic(const NavigationWing& navigation, std::unique_ptr<RouteFinderTraffic>& made) {
    if (!navigation.routing) {
        return nullptr;
    }
    made = std::make_unique<RouteFinderTraffic>(navigation.routing->traffic());
    return made.get();
}

}  // namespace

std::vector<FeedTrafficEvent> AppTrafficEvents::trafficEvents() const {
    std::unique_ptr<RouteFinderTraffic> traffic;
    // The condition is evaluated first and fills `traffic`, which is why the branch after it can
    // use the pointer.
    return finderTraffic(navigation_, traffic) != nullptr ? traffic->trafficEvents() : std::vector<FeedTrafficEvent>{};
}

void AppTrafficEvents::replaceTraffic(const std::vector<FeedTrafficEvent>& events,
                                      const std::function<bool()>& stopped) {
    std::unique_ptr<RouteFinderTraffic> traffic;
    if (finderTraffic(navigation_, traffic) != nullptr) {
        traffic->replaceTraffic(events, stopped);
    }
}

void AppTrafficEvents::requestTrafficCheck() {
    std::unique_ptr<RouteFinderTraffic> traffic;
    if (finderTraffic(navigation_, traffic) != nullptr) {
        traffic->requestTrafficCheck();
    }
}

// Collects the user's places first and the traffic events second. Hidden items are returned as
// well, marked by their shown flag, so the caller must look at it before drawing.
std::vector<OverlayItem> AppOverlaySource::favouritesInBox(const MapRect& box, int32_t zoomLevel,
                                                           const std::atomic<bool>& abort) {
    std::vector<OverlayItem> items;
    FavouritesDB* store = stores_.favourites.get();
    if (store == nullptr) {
        return items;
    }
    // The store's lock for all its reads: an import holds it for its whole
    // transaction, and a frame asked to stop must not wait for that.
    std::unique_lock<std::recursive_mutex> held(store->database().mutex(), std::defer_lock);
    // A frame told to stop gets an empty list, never half of one. The mutex is recursive, so store
    // calls below can take it again on this thread.
    if (!lockUnless(held, abort)) {
        return items;
    }
    // The store takes the corners as minX, maxY, maxX, minY; swapping the two y values would turn
    // the box upside down.
    std::unique_ptr<SortedPointList> list = store->favouritesInBox(box.minX, box.maxY, box.maxX, box.minY);
    for (size_t i = 0; list && i < list->size(); ++i) {
        const PointItem& item = (*list)[i];
        const FavouritesDB::CategoryRange range = store->categoryRange(item.categoryId);
        // Both ends belong to the range, and a maximum of 0 hides the category at every zoom. With
        // 100 to 5000, levels 100 and 5000 are shown and 5001 is not. The cast turns a negative
        // level into a huge one, beyond any ordinary maximum.
        const bool shown = range.maxDistance != 0 && uint32_t(zoomLevel) >= range.minDistance &&
                           uint32_t(zoomLevel) <= range.maxDistance;
        items.push_back({MapPoint{item.x, item.y}, item.iconName, shown});
    }
    std::unique_ptr<SortedPointList> traffic;
    store->overlayItemsInBox(box.minX, box.maxY, box.maxX, box.minY, traffic);
    // One visibility, looked up by the group's name, holds for all events; the item's own category
    // is not consulted. It is read only if the store handed back a list, which may be null.
    const bool trafficShown = traffic && store->categoryVisibility(store->groupIdByName("traffic"));
    for (size_t i = 0; traffic && i < traffic->size(); ++i) {
        const PointItem& item = (*traffic)[i];
        items.push_back({MapPoint{item.x, item.y}, item.iconName, trafficShown});
    }
    return items;
}

std::vector<MapPoint> AppOverlaySource::speedCameras() {
    std::vector<MapPoint> cameras;
    if (const AlertsDB* store = stores_.alerts.get(); store != nullptr) {
        // The cameras are not limited to a box: each loaded alert is copied, and without an alert
        // store the list is empty.
        for (const AlertPoint& alert : store->loadedAlerts()) {
            cameras.push_back({alert.x, alert.y});
        }
    }
    return cameras;
}

std::string AppOverlaySource::dataFolder() const {
    return environment_.dataFolder;
}

}  // namespace korvel
