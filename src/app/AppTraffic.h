// Traffic in the program: the route finder's traffic events as the
// favourites store fills and keeps them, and what the map draws of the
// user's places and of those events.
#pragma once

#include "favourites/TrafficEvents.h"
#include "mapview/OverlayPainter.h"

namespace korvel {

class AppEnvironment;
struct NavigationWing;
struct StoresWing;

// The favourites store is made before the route finder and outlives it:
// until there is a route finder (and after it is gone) there are no events
// and the feed's events are dropped.
class AppTrafficEvents : public TrafficEventTable {
public:
    // The route finder is the navigation wing's routing.
    explicit AppTrafficEvents(const NavigationWing& navigation) : navigation_(navigation) {}

    std::vector<FeedTrafficEvent> trafficEvents() const override;
    void replaceTraffic(const std::vector<FeedTrafficEvent>& events, const std::function<bool()>& stopped) override;
    void requestTrafficCheck() override;

private:
    const NavigationWing& navigation_;
};

// The favourites in the frame, each shown while its category's range of
// scale-bar metres holds the zoom level, the traffic events, shown while
// the "traffic" group is (their category may not exist: a feed's events
// are never stored as favourites while the program runs), and the speed
// cameras of the alert store's current country.
class AppOverlaySource : public OverlaySource {
public:
    // The favourites and alert stores are the stores wing's; the icons are
    // read from the environment's data folder.
    AppOverlaySource(const StoresWing& stores, const AppEnvironment& environment)
        : stores_(stores), environment_(environment) {}

    std::vector<OverlayItem> favouritesInBox(const MapRect& box, int32_t zoomLevel,
                                             const std::atomic<bool>& abort) override;
    std::vector<MapPoint> speedCameras() override;
    std::string dataFolder() const override;

private:
    const StoresWing& stores_;
    const AppEnvironment& environment_;
};

}  // namespace korvel
