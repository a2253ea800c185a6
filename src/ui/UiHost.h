// What the toolkit asks of the application it runs in. The application
// links the toolkit, not the other way round, so it installs an
// implementation of this at start, before any screen is made.
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

class UIDialog;

// The map screen's day and night state and the times of the next switches
// as texts; both texts are empty when the times are not known.
struct LightState {
    bool night = false;
    std::string dayStart;
    std::string nightStart;
};

class UiHost {
public:
    virtual ~UiHost() = default;

    // The process-wide right-to-left layout flag of the current language.
    virtual bool rightToLeft() = 0;
    // A settings value ("" when unset).
    virtual std::string setting(const std::string& name) = 0;
    // Whether the frame may be copied to the display at all.
    virtual bool screenOutputOn() = 0;
    // Device profile switches of the on-screen keyboard.
    virtual bool softKeyboardDisabled() = 0;
    virtual bool softKeyboardStartsMinimized() = 0;
    // Raises (+1) or lowers (-1) the speaker volume.
    virtual void changeVolume(int step) = 0;
    // Returns to the map screen (global command -29).
    virtual void returnToMap() = 0;
    virtual void restartScreensaver() = 0;
    // Tells the user the program must restart, with the reason.
    virtual void showRestartMessage(const std::string& reason) = 0;
    // Posts an application event to the main window.
    virtual void postAppEvent(int code, intptr_t param) = 0;
    // Posts an application event whose parameter is a copy of the text,
    // which the receiver owns; false when it cannot be posted.
    virtual bool postAppEventText(int code, const std::string& text) = 0;
    // A new screen of the program's dialog id, owned by the caller; null
    // when the screen does not exist.
    virtual UIDialog* createDialog(int dialogId) = 0;
    // New screens, owned by the caller (null for none): the menu the global
    // main-menu command shows, the one the navigation-menu command shows
    // (the navigation menu while a route is followed, else the main menu),
    // and the country chooser of the search screens.
    virtual UIDialog* createMainMenu() = 0;
    virtual UIDialog* createNavigationMenu() = 0;
    virtual UIDialog* createCountryChooser() = 0;
    // A playing demo stops on live input.
    virtual void stopDemo() = 0;
    // Whether the automatic demo may start when the user is idle, and after
    // how many milliseconds (0: never).
    virtual bool automaticDemoApplies() = 0;
    virtual uint32_t demoIdleLimit() = 0;
    // Answer Yes to leaving the program: keeps the itinerary for the next
    // start and closes the main window.
    virtual void leaveProgram() = 0;
    // Closes the main window, which ends the program.
    virtual void closeMainWindow() = 0;
    // The program gives up waiting for its storage card: the sound player's
    // thread and the card watch stop (the watch is awaited at most 5 s).
    virtual void endCardWait() = 0;
    // Whether the device has a phone keypad laid over a letter keyboard.
    virtual bool phoneKeypadOnLetterKeyboard() = 0;
    // The device model code of the profile (0 by default).
    virtual int deviceModel() = 0;
    // The OEM configuration's value of section/key/subkey; false when the
    // configuration or the value is absent.
    virtual bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) = 0;
    // The application-wide title override; false when none is set.
    virtual bool titleOverride(std::string& title) = 0;
    // A string entry of the customisation table; false when missing or not text.
    virtual bool customisationText(int entry, std::string& text) = 0;
    // The grid menus: the application's own name ("" for none), the
    // configured hidden menu items as (menu class name, icon name), the
    // configured external programs and the folder they live in, and a
    // refresh of the map screen when it exists and is ready.
    virtual std::string applicationName() = 0;
    virtual std::vector<std::pair<std::string, std::string>> hiddenMenuItems() = 0;
    virtual std::vector<std::string> externalPrograms() { return {}; }
    virtual std::string programFolder() = 0;
    virtual void refreshMapScreen() = 0;
    // The pane that the application hands its download events to, and
    // the news that a pane is gone (the application forgets it when it
    // is the current one).
    virtual void setDownloadPane(UIDialog* pane) = 0;
    virtual void downloadPaneGone(UIDialog* pane) = 0;
    // The value of the first entry of the OEM configuration's list of named
    // values with this name and a value that is not empty; false for none.
    virtual bool namedConfigValue(const std::string& name, std::string& value) = 0;
    // Starts navigation to a world position.
    virtual void navigateTo(UIPoint position) = 0;
    // Centres the map screen on a world position at the scale and redraws.
    virtual void centreMapOn(UIPoint position, float scale) = 0;
    // Holds or frees pen input while the macro player shows a message.
    virtual void setPenInputHold(bool hold) = 0;
    // The clock text of the application; false when the clock query fails.
    virtual bool clockText(bool twelveHour, std::string& text) = 0;
    // Stores a settings value; false when it could not be written.
    virtual bool setSetting(const std::string& name, const std::string& value) = 0;
    // The application's data folder; "" while it is not known.
    virtual std::string dataPath() = 0;
    // Whether the application's start-up failed (notices then draw their
    // built-in shapes instead of asking for pictures).
    virtual bool startupFailed() = 0;
    virtual LightState lightState() = 0;
    // The map screen's template chooser for the day (mode 1) or the night
    // (mode 2), owned by the caller; null when there is none.
    virtual UIDialog* createMapTemplateChooser(int mode) = 0;
    // Applies the template the settings choose to the map.
    virtual void selectMapTemplate() = 0;
};

// The installed host; asking for it while none is installed aborts.
UiHost& uiHost();
// Installs a host (not owned); null removes it.
void setUiHost(UiHost* host);
// Removes the host when it is the installed one.
void removeUiHost(const UiHost* host);

}  // namespace korvel
