#include "app/AppLaunchRequests.h"

#include "app/Application.h"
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
    DialogStack* stack = app_.dialogStack();
    if (pending_ == 0 || !app_.running || stack == nullptr) {
        return;
    }
    const int32_t action = pending_;
    pending_ = 0;
    switch (action) {
        case kLaunchGpsView:
            if (app_.navigation().gpsFix) {
                stack->show(showGpsViewDialog(*app_.navigation().gpsFix));
            }
            break;
        case kLaunchHome:
            // Home counts as set only when both coordinates are.
            if (getSettingInt("HomeX") == 0 || getSettingInt("HomeY") == 0 || !app_.bootServices().routeTo) {
                stack->show(new OptionPane(*stack, 1, kNoHomeText, nullptr));
            } else {
                app_.bootServices().routeTo(app_, getSettingInt("HomeX"), getSettingInt("HomeY"));
            }
            break;
        case kLaunchFavourites:
            if (!app_.bootServices().favouritesList || !app_.bootServices().favouritesList(app_)) {
                stack->show(new OptionPane(*stack, 1, kNoFavouritesText, nullptr));
            }
            break;
        case kLaunchRecent: {
            int32_t x = 0;
            int32_t y = 0;
            if (app_.stores().recents && app_.stores().recents->lastPosition(x, y) && app_.bootServices().routeTo) {
                app_.bootServices().routeTo(app_, x, y);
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
