// What the toolkit asks of the running application: its folders, settings,
// events and the end of the program. Installed by the start-up, removed by
// the shutdown.
#pragma once

#include "app/AppMapListHost.h"
#include "ui/UiHost.h"

namespace korvel {

class Application;

class AppUiHost : public UiHost {
public:
    explicit AppUiHost(Application& application) : app_(application), mapList_(application) {}

    std::string setting(const std::string& name) override;
    bool setSetting(const std::string& name, const std::string& value) override;
    void postAppEvent(int code, intptr_t param) override;
    // Live input during a demo's playback ends the demonstration (event 52).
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
    // information screens here, the menus and settings pages (and the
    // screens they reach) through the menu host.
    UIDialog* createDialog(int dialogId) override;
    void returnToMap() override;
    // A route from the current position to the place, and the map screen
    // centred on a place (every screen above it closed first).
    void navigateTo(UIPoint position) override;
    void centreMapOn(UIPoint position, float scale) override;
    // A route is followed, computed or waited for.
    bool routeActive() override;
    void restartScreensaver() override;
    // The card wait gave up or the user ends it: the card watch stops.
    void endCardWait() override;
    // The chooser previews on the map screen's view, which gets its own
    // view and template back when the chooser goes.
    UIDialog* createMapTemplateChooser(int mode) override;

private:
    Application& app_;
    AppMapListHost mapList_;
};

}  // namespace korvel
