// The periodic traffic refresh: its timer armed every online.trafficInterval
// seconds, the map screen following the download, and the feed asked of the
// favourites store for the country under the map view.
#pragma once

#include <cstdint>

namespace korvel {

struct NavigationWing;
struct OnlineWing;
struct ScreensWing;
struct StoresWing;

class AppTrafficRefresh {
public:
    // The timer and its interval are the online wing's; the feed comes from
    // the favourites store, and the routing takes it up.
    AppTrafficRefresh(OnlineWing& online, ScreensWing& screens, const StoresWing& stores,
                      const NavigationWing& navigation)
        : online_(online), screens_(screens), stores_(stores), navigation_(navigation) {}

    // Switches the refresh on or off; with `request` the feed is asked for now.
    void refresh(bool enable, bool request);
    void requestFeed();
    // The traffic feed is being downloaded or imported.
    bool jobRunning() const;

private:
    static void onTimer(uint32_t id, void* self);

    OnlineWing& online_;
    ScreensWing& screens_;
    const StoresWing& stores_;
    const NavigationWing& navigation_;
};

}  // namespace korvel
