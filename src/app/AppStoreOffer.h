// The content store's offer at the start: trigger files left on the card
// announce it, and the user decides whether to see it now. A declined offer
// is noted in the data folder, and the same trigger files ask no more.
#pragma once

#include <cstdint>

namespace korvel {

class Application;

class AppStoreOffer {
public:
    explicit AppStoreOffer(Application& app) : app_(app) {}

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
    Application& app_;
};

}  // namespace korvel
