/*
 * Carries out what the dialog stack and its screens ask of the application. Map, stack and routing
 * requests act at once on the objects in the wings, and do nothing when the object they need is
 * absent. Starting or stopping the demo and launching a program are posted to the event queue
 * instead. The menus are built by the menu host.
 */
#include "app/AppStackHost.h"

#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppEventHandler.h"
#include "app/AppMenuHost.h"
#include "app/AppPlatform.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/config/AppConfig.h"
#include "core/config/AppEnvironment.h"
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

// Only the sign of the step counts: 3 and 1 both send a single volume-up command, and 0 sends
// nothing.
void AppStackHost::changeVolume(int step) {
    if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen); map != nullptr && step != 0) {
        map->handleEvent(kEventKindKeyUp, step > 0 ? kVolumeUpCommand : kVolumeDownCommand);
    }
}

void AppStackHost::returnToMap() {
    if (DialogStack* stack = ports_.screens.dialogStack.get()) stack->closeToRoot();
    refreshMapScreen();
}

void AppStackHost::restartScreensaver() {
    ports_.screensaver.onUserActivity();
}

void AppStackHost::stopDemo() {
    if (ports_.navigation.demo && ports_.navigation.demo->playing()) {
        ports_.ui.postAppEvent(kEventDemoStop, 0);
    }
}

uint32_t AppStackHost::demoIdleLimit() {
    // A negative idle time is raised to 0 before the cast; -5 would otherwise become 4294967291. 0
    // is also the answer when the automatic demo does not apply.
    return ports_.demoControl.automaticApplies() ? uint32_t(std::max(ports_.platform.demoIdleTime, 0)) : 0;
}

void AppStackHost::startDemo() {
    ports_.ui.postAppEvent(kEventStartDemo, 0);
}

UIDialog* AppStackHost::createMainMenu() {
    return ports_.menus.createScreen(kMainMenuDialog, 0);
}

UIDialog* AppStackHost::createNavigationMenu() {
    // Without an active route the main menu takes the navigation menu's place.
    return ports_.menus.createScreen(ports_.menus.routeState().active ? kNavigationMenuDialog : kMainMenuDialog, 0);
}

void AppStackHost::leaveProgram() {
    ports_.program.destroyMainWindow();
}

void AppStackHost::navigateTo(UIPoint position) {
    if (ports_.navigation.routing) ports_.navigation.routing->navigateTo(MapPoint{position.x, position.y});
}

void AppStackHost::centreMapOn(UIPoint position, float scale) {
    // The screens over the map close first; the map is centred even when there is no stack.
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) stack->closeToRoot();
    if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen); map != nullptr) {
        map->centerOn(position.x, position.y, scale);
    }
}

void AppStackHost::refreshMapScreen() {
    auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    DialogStack* stack = ports_.screens.dialogStack.get();
    // A map dialog that is not on the stack is left alone.
    if (map == nullptr || stack == nullptr || !stack->isOnStack(map)) {
        return;
    }
    map->pane().requestRedraw();
    map->invalidate();
}

// The pane is borrowed, not owned: it has to be reported through downloadPaneGone() before it is
// destroyed, or the pointer dangles.
void AppStackHost::setDownloadPane(UIDialog* pane) {
    ports_.screens.downloadListener = pane;
}

void AppStackHost::downloadPaneGone(UIDialog* pane) {
    // A pane that was already replaced must not clear its successor: if B registered after A, A's
    // going leaves B in place.
    if (ports_.screens.downloadListener == pane) {
        ports_.screens.downloadListener = nullptr;
    }
}

std::vector<std::string> AppStackHost::externalPrograms() {
    std::vector<std::string> programs;
    if (ports_.platform.appConfig) {
        // Only the value of each pair is passed on, in the list's order; without a configuration
        // the result is empty.
        for (const KeyValuePair& program : ports_.platform.appConfig->firstList()) {
            programs.push_back(program.value);
        }
    }
    return programs;
}

std::string AppStackHost::programFolder() {
    // The external programs live in the applications folder, where event 59
    // looks for them too.
    return ports_.environment.applicationsFolder;
}

bool AppStackHost::launchProgram(const std::string& path) {
    // True means the launch event was posted, not that the program has started.
    return ports_.ui.postAppEventText(kEventLaunchApplication, path);
}

void AppStackHost::setPenInputHold(bool hold) {
    ports_.events.penInputHeld = hold;
}

}  // namespace korvel
