// The dialogs the boot wants shown once it has completed (the privacy
// statement, the legal notice, the language choice, offers and notices).
// They are shown in ascending priority, ties in queuing order, each above
// the previous one, so the highest priority ends on top.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

class AppStartUp;
class AppUiThread;
struct ScreensWing;
class UIDialog;

struct QueuedDialog {
    UIDialog* dialog = nullptr;
    // The dialog above which it goes; none for the top.
    UIDialog* anchor = nullptr;
    uint32_t priority = 0;
    uint32_t sequence = 0;
};

// The parameter of application event 17: a dialog made on another thread
// and the stacked dialog above which it goes (null: on top).
struct ShowDialogRecord {
    UIDialog* dialog = nullptr;
    UIDialog* anchor = nullptr;
};

class AppDialogQueue {
public:
    AppDialogQueue(const AppStartUp& startUp, const ScreensWing& screens, AppUiThread& ui);

    void queue(UIDialog* dialog, UIDialog* anchor, uint32_t priority);
    // Empties the queue and returns its dialogs in showing order (a record
    // without a dialog is dropped).
    std::vector<QueuedDialog> takeInShowingOrder();
    // Shows the queued dialogs: straight onto the dialog stack once the boot
    // is done, else through the main window's queue to the interface thread.
    void showQueued();
    bool empty() const { return queue_.empty(); }
    // Forgets the queued dialogs at shutdown.
    void clear() { queue_.clear(); }

private:
    void insert(const QueuedDialog& record);
    void post(const QueuedDialog& record);

    const AppStartUp& startUp_;
    const ScreensWing& screens_;
    AppUiThread& ui_;
    std::vector<QueuedDialog> queue_;
};

}  // namespace korvel
