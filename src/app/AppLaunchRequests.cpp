/*
 * Turns numeric launch requests into one pending action and runs it later over the dialog stack.
 * Requests only store the action, so a newer known request replaces an older one that has not run
 * yet. The run waits for both a completed start and a dialog stack, then either starts a route,
 * opens a view or shows a notice.
 */
#include "app/AppLaunchRequests.h"

#include "app/AppWings.h"
#include "app/BootServices.h"
#include "screens/map/GpsViewDialog.h"
#include "storage/SettingsStore.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

// Language texts of the launch actions' notices.
constexpr int kNoFavouritesText = 190;
constexpr int kNoHomeText = 27;
constexpr int kNoRecentText = 28;

}  // namespace

void AppLaunchRequests::onRequest(uint32_t request) {
    switch (request) {
        case kRequestGpsView:
            pending_ = kLaunchGpsView;
            break;
        case kRequestFavourites:
            pending_ = kLaunchFavourites;
            break;
        case kRequestHome:
            pending_ = kLaunchHome;
            break;
        case kRequestRecent:
            pending_ = kLaunchRecent;
            break;
        default:
            break;
    }
}

void AppLaunchRequests::runPending() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (pending_ == 0 || !ports_.running || stack == nullptr) {
        return;
    }
    // The action is copied and cleared before it runs, so a request stored while it runs is not
    // wiped afterwards.
    const int32_t action = pending_;
    pending_ = 0;
    switch (action) {
        case kLaunchGpsView:
            if (ports_.navigation.gpsFix) {
                stack->show(showGpsViewDialog(*ports_.navigation.gpsFix));
            }
            break;
        // With HomeX 0 and HomeY 500, for example, the notice appears and no route starts.
        case kLaunchHome:
            // Home counts as set only when both coordinates are.
            if (getSettingInt("HomeX") == 0 || getSettingInt("HomeY") == 0 || !ports_.services.routeTo) {
                stack->show(new OptionPane(*stack, 1, kNoHomeText, nullptr));
            } else {
                ports_.services.routeTo(getSettingInt("HomeX"), getSettingInt("HomeY"));
            }
            break;
        // The call in the condition is what opens the list; the notice follows only when it
        // returns false or the service is not set.
        case kLaunchFavourites:
            if (!ports_.services.favouritesList || !ports_.services.favouritesList()) {
                stack->show(new OptionPane(*stack, 1, kNoFavouritesText, nullptr));
            }
            break;
        case kLaunchRecent: {
            int32_t x = 0;
            int32_t y = 0;
            if (ports_.stores.recents && ports_.stores.recents->lastPosition(x, y) && ports_.services.routeTo) {
                ports_.services.routeTo(x, y);
            } else {
                stack->show(new OptionPane(*stack, 1, kNoRecentText, nullptr));
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace korvel
