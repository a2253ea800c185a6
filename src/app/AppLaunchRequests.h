// The launch requests of the companions ("KorvelMsg"): each becomes a
// pending launch action that the map screen runs once shown (the GPS view,
// the favourites, the route home or to the last destination).
#pragma once

#include <atomic>
#include <cstdint>

namespace korvel {

struct BootServices;
struct NavigationWing;
struct ScreensWing;
struct StoresWing;

// The stack the actions show on, the fix of the GPS view, the last
// destination, the route and favourites services, and whether the start
// has completed.
struct LaunchRequestsPorts {
    const ScreensWing& screens;
    const NavigationWing& navigation;
    const StoresWing& stores;
    const BootServices& services;
    const std::atomic<bool>& running;
};

class AppLaunchRequests {
public:
    static constexpr uint32_t kRequestHome = 1;
    static constexpr uint32_t kRequestFavourites = 2;
    static constexpr uint32_t kRequestRecent = 3;
    static constexpr uint32_t kRequestGpsView = 256;
    static constexpr int32_t kLaunchGpsView = 1;
    static constexpr int32_t kLaunchFavourites = 2;
    static constexpr int32_t kLaunchHome = 3;
    static constexpr int32_t kLaunchRecent = 4;

    explicit AppLaunchRequests(const LaunchRequestsPorts& ports) : ports_(ports) {}

    // Stores the launch action of a request; unknown requests leave the
    // pending one.
    void onRequest(uint32_t request);
    // Runs and clears the pending launch action once the start has
    // completed; the map screen calls it when it is shown.
    void runPending();
    // The pending action; 0 for none.
    int32_t pending() const { return pending_; }

private:
    LaunchRequestsPorts ports_;
    int32_t pending_ = 0;
};

}  // namespace korvel
