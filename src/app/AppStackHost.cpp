#include "app/AppStackHost.h"

#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppEventHandler.h"
#include "app/AppMenuHost.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/Application.h"
#include "core/config/AppConfig.h"
#include "core/events/AppEvents.h"
#include "screens/ScreenId.h"
#include "screens/map/MapDialog.h"
#include "screens/map/MapPane.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <algorithm>

namespace korvel {

namespace {

// The map screen's commands for one volume step up and down.
constexpr intptr_t kVolumeUpCommand = 6;
constexpr intptr_t kVolumeDownCommand = 7;

}  // namespace

void AppStackHost::changeVolume(int step) {
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen); map != nullptr && step != 0) {
        map->handleEvent(kEventKindKeyUp, step > 0 ? kVolumeUpCommand : kVolumeDownCommand);
    }
}

void AppStackHost::returnToMap() {
    if (DialogStack* stack = app_.dialogStack()) stack->closeToRoot();
    refreshMapScreen();
}

void AppStackHost::restartScreensaver() {
    app_.screensaver().onUserActivity();
}

void AppStackHost::stopDemo() {
    if (app_.navigation().demo && app_.navigation().demo->playing()) {
        app_.postAppEvent(kEventDemoStop, 0);
    }
}

uint32_t AppStackHost::demoIdleLimit() {
    return app_.demoControl().automaticApplies() ? uint32_t(std::max(app_.platform().demoIdleTime, 0)) : 0;
}

void AppStackHost::startDemo() {
    app_.postAppEvent(kEventStartDemo, 0);
}

UIDialog* AppStackHost::createMainMenu() {
    return app_.menus().createScreen(kMainMenuDialog, 0);
}

UIDialog* AppStackHost::createNavigationMenu() {
    return app_.menus().createScreen(app_.menus().routeState().active ? kNavigationMenuDialog : kMainMenuDialog, 0);
}

void AppStackHost::leaveProgram() {
    app_.destroyMainWindow();
}

void AppStackHost::navigateTo(UIPoint position) {
    if (app_.navigation().routing) app_.navigation().routing->navigateTo(MapPoint{position.x, position.y});
}

void AppStackHost::centreMapOn(UIPoint position, float scale) {
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) stack->closeToRoot();
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen); map != nullptr) {
        map->centerOn(position.x, position.y, scale);
    }
}

void AppStackHost::refreshMapScreen() {
    auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen);
    DialogStack* stack = app_.dialogStack();
    if (map == nullptr || stack == nullptr || !stack->isOnStack(map)) {
        return;
    }
    map->pane().requestRedraw();
    map->invalidate();
}

void AppStackHost::setDownloadPane(UIDialog* pane) {
    app_.screens().downloadListener = pane;
}

void AppStackHost::downloadPaneGone(UIDialog* pane) {
    if (app_.screens().downloadListener == pane) {
        app_.screens().downloadListener = nullptr;
    }
}

std::vector<std::string> AppStackHost::externalPrograms() {
    std::vector<std::string> programs;
    if (app_.platform().appConfig) {
        for (const KeyValuePair& program : app_.platform().appConfig->firstList()) {
            programs.push_back(program.value);
        }
    }
    return programs;
}

std::string AppStackHost::programFolder() {
    // The external programs live in the applications folder, where event 59
    // looks for them too.
    return app_.environment().applicationsFolder;
}

bool AppStackHost::launchProgram(const std::string& path) {
    return app_.postAppEventText(kEventLaunchApplication, path);
}

void AppStackHost::setPenInputHold(bool hold) {
    app_.events().penInputHeld = hold;
}

}  // namespace korvel
