// Traffic in the program: the route finder's traffic events as the
// favourites store fills and keeps them, and what the map draws of the
// user's places and of those events.
#pragma once

#include "favourites/TrafficEvents.h"
#include "mapview/OverlayPainter.h"

namespace korvel {

class Application;

// The favourites store is made before the route finder and outlives it:
// until there is a route finder (and after it is gone) there are no events
// and the feed's events are dropped.
class AppTrafficEvents : public TrafficEventTable {
public:
    explicit AppTrafficEvents(Application& app) : app_(app) {}

    std::vector<FeedTrafficEvent> trafficEvents() const override;
    void addTrafficEvent(const FeedTrafficEvent& event) override;
    void clearTraffic() override;
    void requestTrafficCheck() override;

private:
    Application& app_;
};

// The favourites in the frame, each shown while its category's range of
// scale-bar metres holds the zoom level, the traffic events, shown while
// the "traffic" group is (their category may not exist: a feed's events
// are never stored as favourites while the program runs), and the speed
// cameras of the alert store's current country.
class AppOverlaySource : public OverlaySource {
public:
    explicit AppOverlaySource(Application& app) : app_(app) {}

    std::vector<OverlayItem> favouritesInBox(const MapRect& box, int32_t zoomLevel) override;
    std::vector<MapPoint> speedCameras() override;
    std::string dataFolder() const override;

private:
    Application& app_;
};

}  // namespace korvel
