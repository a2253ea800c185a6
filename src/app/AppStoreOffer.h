// The content store's offer at the start: trigger files left on the card
// announce it, and the user decides whether to see it now. A declined offer
// is noted in the data folder, and the same trigger files ask no more.
#pragma once

#include <atomic>
#include <cstdint>

namespace korvel {

class AppDialogQueue;
class AppEnvironment;
class AppPlatform;
class AppUiThread;
class StoreHost;
struct OnlineWing;
struct ScreensWing;

// The store client and the trigger files' watcher, the data folders, the
// platform's locks and device profile, the map screen, the lock around
// dialog changes, the queue the question waits in, the store screens' host,
// and whether the start has completed.
struct StoreOfferPorts {
    OnlineWing& online;
    const AppEnvironment& environment;
    AppPlatform& program;
    const ScreensWing& screens;
    AppUiThread& ui;
    AppDialogQueue& dialogQueue;
    StoreHost& store;
    const std::atomic<bool>& running;
};

class AppStoreOffer {
public:
    explicit AppStoreOffer(const StoreOfferPorts& ports) : ports_(ports) {}

    // Looks for the trigger files once at the end of the boot; when one is
    // there the store client has an offer pending.
    void startTrgWatcher();
    // Queues the store's question above the map screen when an offer is pending.
    void queueStoreQuestion();
    // The answer to it: Yes shows the store's install list, No declines the
    // offer (the same trigger files ask nothing at the next starts).
    void onStoreAnswer(int result);
    // Event 86: the store's status (2: show its install list now).
    void onStoreStatus(intptr_t status);

private:
    StoreOfferPorts ports_;
};

}  // namespace korvel
