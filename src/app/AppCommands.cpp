// The commands the application offers from outside the screens: the launch
// requests of the companions and the launch actions they become, received
// location messages, notices, and the reset of all user data.
#include "app/Application.h"

#include "core/events/AppEvents.h"
#include "screens/map/GpsViewDialog.h"
#include "storage/SettingsStore.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>

namespace korvel {

namespace {

constexpr char kLocationMark[] = "<kv><location";
constexpr char kCategoryMark[] = "<kv><category";
// Language texts of the launch actions' notices.
constexpr int kNoFavouritesText = 190;
constexpr int kNoHomeText = 27;
constexpr int kNoRecentText = 28;
constexpr int kAnswerYes = 17;
constexpr char kDataResetWarning[] =
    "<font color=\"FF8040\">*** WARNING : ***<br><br>ALL DATA WILL BE LOST!<br><br>Continue ?</font><br>";

}  // namespace

void Application::onKorvelMsg(uint32_t request) {
    switch (request) {
        case kRequestGpsView:
            launchAction = kLaunchGpsView;
            break;
        case kRequestFavourites:
            launchAction = kLaunchFavourites;
            break;
        case kRequestHome:
            launchAction = kLaunchHome;
            break;
        case kRequestRecent:
            launchAction = kLaunchRecent;
            break;
        default:
            break;
    }
}

void Application::runLaunchAction() {
    DialogStack* stack = dialogStack();
    if (launchAction == 0 || !running || stack == nullptr) {
        return;
    }
    const int32_t action = launchAction;
    launchAction = 0;
    switch (action) {
        case kLaunchGpsView:
            if (navigation.gpsFix) {
                stack->show(showGpsViewDialog(*navigation.gpsFix));
            }
            break;
        case kLaunchHome:
            // Home counts as set only when both coordinates are.
            if (getSettingInt("HomeX") == 0 || getSettingInt("HomeY") == 0 || !bootServices.routeTo) {
                stack->show(new OptionPane(*stack, 1, kNoHomeText, nullptr));
            } else {
                bootServices.routeTo(*this, getSettingInt("HomeX"), getSettingInt("HomeY"));
            }
            break;
        case kLaunchFavourites:
            if (!bootServices.favouritesList || !bootServices.favouritesList(*this)) {
                stack->show(new OptionPane(*stack, 1, kNoFavouritesText, nullptr));
            }
            break;
        case kLaunchRecent: {
            int32_t x = 0;
            int32_t y = 0;
            if (stores.recents && stores.recents->lastPosition(x, y) && bootServices.routeTo) {
                bootServices.routeTo(*this, x, y);
            } else {
                stack->show(new OptionPane(*stack, 1, kNoRecentText, nullptr));
            }
            break;
        }
        default:
            break;
    }
}

void Application::onResetAllData() {
    DialogStack* stack = dialogStack();
    if (!resetConfirmed) {
        resetConfirmed = true;
        if (stack == nullptr) {
            return;
        }
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        // The warning carries the restart line under its text.
        stack->show(new OptionPane(*stack, 2, "<b><font color=\"ff0000\">%s</font></b><br>( Please restart %s )",
                                   [this](UIDialog*, int answer) {
                                       if (answer == kAnswerYes) {
                                           postAppEvent(kEventResetAllData, 0);
                                       } else {
                                           destroyMainWindow();
                                       }
                                   },
                                   {kDataResetWarning, environment.identity().applicationName}));
        return;
    }
    std::string path;
    if (stores.mainDb) {
        path = stores.mainDb->path();
        stores.mainDb->close();
    }
    if (path.empty()) {
        path = environment.databasePath;
    }
    if (!path.empty() && std::remove(path.c_str()) != 0) {
        std::fprintf(stderr, "reset: cannot delete %s\n", path.c_str());
    }
    destroyMainWindow();
}

bool Application::onLocationMessage(const std::string& sender, const std::string& text, bool defer) {
    if (defer || !bootServices.receivedMessage) {
        return false;
    }
    const bool location = text.find(kLocationMark) != std::string::npos;
    if (!location && text.find(kCategoryMark) == std::string::npos) {
        return false;
    }
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        return false;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    UIDialog* dialog =
        bootServices.receivedMessage(*this, location ? kReceivedLocation : kReceivedCategory, sender, text);
    if (dialog == nullptr) {
        return false;
    }
    stack->show(dialog);
    return true;
}

}  // namespace korvel
