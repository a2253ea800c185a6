// The periodic traffic refresh: its timer armed every online.trafficInterval
// seconds, the map screen following the download, and the feed asked of the
// favourites store for the country under the map view.
#pragma once

#include <cstdint>

namespace korvel {

class Application;

class AppTrafficRefresh {
public:
    explicit AppTrafficRefresh(Application& app) : app_(app) {}

    // Switches the refresh on or off; with `request` the feed is asked for now.
    void refresh(bool enable, bool request);
    void requestFeed();
    // The traffic feed is being downloaded or imported.
    bool jobRunning() const;

private:
    static void onTimer(uint32_t id, void* self);

    Application& app_;
};

}  // namespace korvel
