/*
 * Answers what the UI toolkit asks of the program by forwarding to the application behind app_:
 * its stores, screens, platform and navigation parts, its menu host and its event queue. Screens
 * are built through the menu host, while map actions fetch the current map screen and work on it
 * as a MapDialog. Many parts may be absent, so the methods test for them and answer with false,
 * null, 0 or an empty list, or do nothing. The configuration lookups oemValue and namedConfigValue
 * write their output text on success and leave it as it was when they return false.
 */
#include "app/AppUiHost.h"
#include "app/AppSettings.h"

#include "app/AppDemo.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/Application.h"
#include "core/config/AppConfig.h"
#include "datafile/CustomisationTable.h"
#include "screens/ScreenId.h"
#include "screens/map/MapDialog.h"
#include "screens/map/MapPane.h"
#include "screens/maps/MapTemplatesHost.h"
#include "screens/menus/MenuHost.h"
#include "storage/DatabaseClock.h"
#include "ui/DialogId.h"
#include "ui/KeyCodes.h"

#include <algorithm>

namespace korvel {

namespace {

// The map screen's commands for one volume step up and down.
constexpr intptr_t kVolumeUpCommand = 6;
constexpr intptr_t kVolumeDownCommand = 7;

}  // namespace

std::string AppUiHost::setting(const std::string& name) {
    return settingText(app_, name);
}

// False means that there is no settings store to write to; true says that the value was handed to
// the store.
bool AppUiHost::setSetting(const std::string& name, const std::string& value) {
    if (!app_.stores.settings) {
        return false;
    }
    app_.stores.settings->setSetting(name, value);
    return true;
}

// The result of the post is not passed on here, unlike in postAppEventText, so a caller that must
// know whether the event was queued needs the text form.
void AppUiHost::postAppEvent(int code, intptr_t param) {
    app_.postAppEvent(code, param);
}

bool AppUiHost::postAppEventText(int code, const std::string& text) {
    return app_.postAppEventText(code, text);
}

// The demo is not stopped in place: the event is queued, so the player may still be playing when
// this returns. Nothing is posted unless a demo is playing, which keeps ordinary input from
// filling the queue.
void AppUiHost::stopDemo() {
    if (app_.navigation.demo && app_.navigation.demo->playing()) {
        app_.postAppEvent(kEventDemoStop, 0);
    }
}

void AppUiHost::closeMainWindow() {
    app_.destroyMainWindow();
}

void AppUiHost::showRestartMessage(const std::string& reason) {
    // The korvel:: prefix is needed: inside the class the plain name finds this one-argument
    // member and hides the free function that takes the application.
    korvel::showRestartMessage(app_, reason);
}

std::string AppUiHost::dataPath() {
    return app_.environment.rootFolder;
}

std::string AppUiHost::applicationName() {
    return app_.environment.identity().applicationName;
}

std::string AppUiHost::programFolder() {
    // The external programs live in the applications folder, where event 59
    // looks for them too.
    return app_.environment.applicationsFolder;
}

bool AppUiHost::startupFailed() {
    return app_.startUp().bootFailed;
}

bool AppUiHost::customisationText(int entry, std::string& text) {
    return app_.platform.customisation != nullptr &&
           app_.platform.customisation->getCustomString(uint32_t(entry), text);
}

UIDialog* AppUiHost::createDialog(int dialogId) {
    return app_.menus().createScreen(dialogId, 0);
}

// The main menu alone: its find item opens the find menu.
UIDialog* AppUiHost::createMainMenu() {
    return app_.menus().createScreen(kMainMenuDialog, 0);
}

// The choice is made at the moment of opening: while the menu host's route state is active the
// navigation menu comes up, otherwise the main menu.
UIDialog* AppUiHost::createNavigationMenu() {
    return app_.menus().createScreen(app_.menus().routeState().active ? kNavigationMenuDialog : kMainMenuDialog, 0);
}

UIDialog* AppUiHost::createCountryChooser() {
    return app_.menus().createScreen(kCountriesDialog, 0);
}

// Mode 2 hands true to the chooser and other modes hand it false. The chooser takes the stack by
// reference, so without a stack the answer is null.
UIDialog* AppUiHost::createMapTemplateChooser(int mode) {
    DialogStack* stack = app_.dialogStack();
    return stack != nullptr ? app_.menus().mapTemplates().createChooser(mode == 2, *stack) : nullptr;
}

void AppUiHost::endCardWait() {
    if (app_.platform.sysWatch) app_.platform.sysWatch->stop();
}

void AppUiHost::restartScreensaver() {
    app_.screensaver().onUserActivity();
}

void AppUiHost::returnToMap() {
    if (DialogStack* stack = app_.dialogStack()) stack->closeToRoot();
    // Runs after the closing, so the redraw is asked for with the map screen uncovered; it tests
    // the stack itself, so a missing one is no problem here.
    refreshMapScreen();
}

bool AppUiHost::softKeyboardDisabled() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr && profile->isTrue("DisableSoftKeyboard");
}

void AppUiHost::navigateTo(UIPoint position) {
    if (app_.navigation.routing) app_.navigation.routing->navigateTo(MapPoint{position.x, position.y});
}

void AppUiHost::centreMapOn(UIPoint position, float scale) {
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) stack->closeToRoot();
    // A dynamic_cast of null gives null, so the one test covers both a map screen that does not
    // exist and a dialog of another type.
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen); map != nullptr) {
        map->centerOn(position.x, position.y, scale);
    }
}

void AppUiHost::setDownloadPane(UIDialog* pane) {
    app_.screens.downloadListener = pane;
}

void AppUiHost::downloadPaneGone(UIDialog* pane) {
    // Compares first, because a newer pane may have taken over: if pane A is set, then pane B, and
    // A goes last, B stays the listener.
    if (app_.screens.downloadListener == pane) {
        app_.screens.downloadListener = nullptr;
    }
}

bool AppUiHost::rightToLeft() {
    return app_.platform.voices && app_.platform.voices->rightToLeft();
}

bool AppUiHost::screenOutputOn() {
    return app_.startUp().screenEnabled;
}

bool AppUiHost::softKeyboardStartsMinimized() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr && profile->isTrue("SoftKeyboardStartsMinimized");
}

bool AppUiHost::automaticDemoApplies() {
    return app_.demoControl().automaticApplies();
}

uint32_t AppUiHost::demoIdleLimit() {
    // Negative times are raised to 0 before the cast; -1 would otherwise become 4294967295, a
    // limit hardly ever reached. A time of 15000 passes unchanged.
    return uint32_t(std::max(app_.platform.demoIdleTime, 0));
}

// The section is compared by its text, not by its pointer, so it must be a real string. No
// configuration, another section and an unknown key all end in the same null and the same false.
bool AppUiHost::oemValue(const char* section, const char* key, const char* subkey, std::string& value) {
    // The configuration answers these lookups for its additional strings only.
    const std::string* found = app_.platform.appConfig && std::string_view(section) == "AdditionalStrings"
                                   ? app_.platform.appConfig->additionalString(key, subkey)
                                   : nullptr;
    if (found == nullptr) {
        return false;
    }
    value = *found;
    return true;
}

bool AppUiHost::titleOverride(std::string& title) {
    // An entry that exists but is empty counts as no override. The title has then been overwritten
    // with the empty text, so callers go by the result and not by the title.
    return oemValue("AdditionalStrings", "Dialog", "HeaderText", title) && !title.empty();
}

std::vector<std::string> AppUiHost::externalPrograms() {
    std::vector<std::string> programs;
    if (app_.platform.appConfig) {
        for (const KeyValuePair& program : app_.platform.appConfig->firstList()) {
            programs.push_back(program.value);
        }
    }
    return programs;
}

std::vector<std::pair<std::string, std::string>> AppUiHost::hiddenMenuItems() {
    std::vector<std::pair<std::string, std::string>> items;
    if (app_.platform.appConfig) {
        for (const KeyValuePair& button : app_.platform.appConfig->disabledButtons()) {
            items.emplace_back(button.key, button.value);
        }
    }
    return items;
}

bool AppUiHost::namedConfigValue(const std::string& name, std::string& value) {
    if (!app_.platform.appConfig) {
        return false;
    }
    for (const ConfigEntry& entry : app_.platform.appConfig->listFilters()) {
        // The first entry with the name and a non-empty value wins. An empty one is passed over
        // and the search goes on: "A" with no value followed by "A" with "x" gives "x".
        if (entry.subkey == name && !entry.value.empty()) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

void AppUiHost::refreshMapScreen() {
    auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen);
    DialogStack* stack = app_.dialogStack();
    // The map screen can be known before it is on the stack, so both the pointer and its place
    // there are checked before a redraw is asked for.
    if (map == nullptr || stack == nullptr || !stack->isOnStack(map)) {
        return;
    }
    map->pane().requestRedraw();
    map->invalidate();
}

LightState AppUiHost::lightState() {
    return app_.menus().mapTemplates().lightState();
}

void AppUiHost::selectMapTemplate() {
    app_.menus().mapTemplates().applyTemplate();
}

void AppUiHost::changeVolume(int step) {
    // The sign of the step counts, not its size: 3 sends one command 6, -3 sends one command 7,
    // and 0 sends nothing. The map handles it within this call, as a key release, without going
    // through the queue.
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen); map != nullptr && step != 0) {
        map->handleEvent(kEventKindKeyUp, step > 0 ? kVolumeUpCommand : kVolumeDownCommand);
    }
}

bool AppUiHost::phoneKeypadOnLetterKeyboard() {
    return !app_.platform.alphaNumericMap.empty();
}

int AppUiHost::deviceModel() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr ? profile->modelCode() : 0;
}

void AppUiHost::setPenInputHold(bool hold) {
    app_.events().penInputHeld = hold;
}

bool AppUiHost::clockText(bool twelveHour, std::string& text) {
    // The database is tested first because the clock takes it by reference. The clock reports
    // success as 0, hence the comparison.
    return app_.stores.db() != nullptr && DatabaseClock(*app_.stores.db()).clockText(text, twelveHour) == 0;
}

}  // namespace korvel
