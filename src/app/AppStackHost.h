// What the program's dialog stack and the toolkit's base screens ask of the
// running program: the global commands, the demonstration and the
// screensaver, the places lists show or route to, the download pane and the
// external programs. The application owns it and hands it to the stack it
// makes.
#pragma once

#include "ui/StackHost.h"

namespace korvel {

class AppDemoControl;
class AppEnvironment;
class AppEventHandler;
class AppMenuHost;
class AppPlatform;
class AppScreensaver;
class AppUiThread;
struct NavigationWing;
struct PlatformWing;
struct ScreensWing;

// The map screen and the download pane, the demonstration and the routing,
// the edition's configuration, the owners of the screensaver, the demo's
// start, the menus and the input, the applications folder, the event queue
// and the end of the program.
struct StackHostPorts {
    ScreensWing& screens;
    const NavigationWing& navigation;
    const PlatformWing& platform;
    const AppEnvironment& environment;
    AppScreensaver& screensaver;
    AppDemoControl& demoControl;
    AppMenuHost& menus;
    AppEventHandler& events;
    AppUiThread& ui;
    AppPlatform& program;
};

class AppStackHost : public StackHost {
public:
    explicit AppStackHost(const StackHostPorts& ports) : ports_(ports) {}

    // The volume keys on the map screen: the map steps "SpeakerVolume",
    // shows the new level and beeps at it.
    void changeVolume(int step) override;
    void returnToMap() override;
    // A route is followed, computed or waited for.
    void restartScreensaver() override;
    // Live input during a demo's playback ends the demonstration: event 52.
    void stopDemo() override;
    // The in-store demonstration starts again after the device profile's
    // idle time, unless a macro is being recorded.
    uint32_t demoIdleLimit() override;
    void startDemo() override;
    // The main menu alone (its find item opens the find menu), and the
    // navigation menu while a route is active.
    UIDialog* createMainMenu() override;
    UIDialog* createNavigationMenu() override;
    void leaveProgram() override;
    // A route from the current position to the place, and the map screen
    // centred on a place (every screen above it closed first).
    void navigateTo(UIPoint position) override;
    void centreMapOn(UIPoint position, float scale) override;
    // The map screen, once it is on the stack, draws its view again.
    void refreshMapScreen() override;
    // The pane that follows the running download hears its progress and
    // end (transfer events 71 to 78); a pane that goes is forgotten.
    void setDownloadPane(UIDialog* pane) override;
    void downloadPaneGone(UIDialog* pane) override;
    // The file names of the configuration's external programs, in its
    // order, in the applications folder; a start goes through event 59.
    std::vector<std::string> externalPrograms() override;
    std::string programFolder() override;
    bool launchProgram(const std::string& path) override;
    // While held, the program ignores the pen: a macro's message shows.
    void setPenInputHold(bool hold) override;

private:
    StackHostPorts ports_;
};

}  // namespace korvel
