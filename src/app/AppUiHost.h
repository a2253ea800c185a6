// What the toolkit asks of the running application: its folders, settings,
// events and the end of the program. Installed by the start-up, removed by
// the shutdown.
#pragma once

#include "ui/UiHost.h"

namespace korvel {

class Application;

class AppUiHost : public UiHost {
public:
    explicit AppUiHost(Application& application) : app_(application) {}

    std::string setting(const std::string& name) override;
    bool setSetting(const std::string& name, const std::string& value) override;
    void postAppEvent(int code, intptr_t param) override;
    bool postAppEventText(int code, const std::string& text) override;
    // Live input during a demo's playback ends the demonstration: event 52.
    void stopDemo() override;
    void closeMainWindow() override;
    void leaveProgram() override { closeMainWindow(); }
    // The reason in red, the line that asks for a restart and where help is
    // found; its OK ends the program.
    void showRestartMessage(const std::string& reason) override;
    // The folder of the installed data, where the screens find their pictures.
    std::string dataPath() override;
    std::string applicationName() override;
    std::string programFolder() override;
    bool startupFailed() override;
    bool customisationText(int entry, std::string& text) override;
    // The device profile's "DisableSoftKeyboard".
    bool softKeyboardDisabled() override;
    // The screens opened by dialog id: the map list, the GPS status and the
    // information screens here, the menus and settings pages, and the
    // screens they reach, through the menu host.
    UIDialog* createDialog(int dialogId) override;
    UIDialog* createMainMenu() override;
    UIDialog* createNavigationMenu() override;
    UIDialog* createCountryChooser() override;
    void returnToMap() override;
    // A route from the current position to the place, and the map screen
    // centred on a place (every screen above it closed first).
    void navigateTo(UIPoint position) override;
    void centreMapOn(UIPoint position, float scale) override;
    // A route is followed, computed or waited for.
    void restartScreensaver() override;
    // The card wait gave up or the user ends it: the card watch stops.
    void endCardWait() override;
    // The chooser previews on the map screen's view, which gets its own
    // view and template back when the chooser goes.
    UIDialog* createMapTemplateChooser(int mode) override;
    // The pane that follows the running download hears its progress and
    // end (transfer events 71 to 78); a pane that goes is forgotten.
    void setDownloadPane(UIDialog* pane) override;
    void downloadPaneGone(UIDialog* pane) override;
    // The current voice's texts run right to left.
    bool rightToLeft() override;
    // Frames reach the display once the boot has built the map screen;
    // before, the event handler copies whole frames itself.
    bool screenOutputOn() override;
    // The device profile's "SoftKeyboardStartsMinimized".
    bool softKeyboardStartsMinimized() override;
    // The in-store demonstration starts again after the device profile's
    // idle time, unless a macro is being recorded.
    bool automaticDemoApplies() override;
    uint32_t demoIdleLimit() override;
    // The OEM configuration: its "AdditionalStrings" values, the dialogs'
    // header text "Dialog"/"HeaderText" that replaces every title, the
    // menu items its "DisabledButtons" hide and the list dialogs' named
    // values "KineticListFilter"/"ListDialogs".
    bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) override;
    bool titleOverride(std::string& title) override;
    std::vector<std::pair<std::string, std::string>> hiddenMenuItems() override;
    // The file names of the configuration's external programs, in its order.
    std::vector<std::string> externalPrograms() override;
    bool namedConfigValue(const std::string& name, std::string& value) override;
    // The map screen, once it is on the stack, draws its view again.
    void refreshMapScreen() override;
    // The map screen's day or night and its sun times.
    LightState lightState() override;
    // The map screen takes the day or night template the settings choose.
    void selectMapTemplate() override;
    // The volume keys on the map screen: the map steps "SpeakerVolume",
    // shows the new level and beeps at it.
    void changeVolume(int step) override;
    // The device profile maps letter keys to digits: "Alpha2NumericMap".
    bool phoneKeypadOnLetterKeyboard() override;
    int deviceModel() override;
    // While held, the program ignores the pen: a macro's message shows.
    void setPenInputHold(bool hold) override;
    // The database's local clock, "H:MM" or "H:MM AM".
    bool clockText(bool twelveHour, std::string& text) override;

private:
    Application& app_;
};

}  // namespace korvel
