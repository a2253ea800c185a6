// What the toolkit's dialog stack and its base screens ask of the program
// they run in: the global commands (back to the map, the menus, the volume
// keys, leaving), the idle demonstration and the screensaver, the places a
// list shows or routes to, the pane that hears downloads and the external programs a launcher starts. The program
// hands one to its stack when it makes it; a dialog reaches it through the
// stack it is shown on (DialogStack::host).
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class UIDialog;

class StackHost {
public:
    virtual ~StackHost() = default;

    // Raises (+1) or lowers (-1) the speaker volume.
    virtual void changeVolume(int step) = 0;
    // Closes every screen above the map screen.
    virtual void returnToMap() = 0;
    // The user did something: the screensaver's wait starts again.
    virtual void restartScreensaver() = 0;
    // A playing demo stops on live input.
    virtual void stopDemo() = 0;
    // After how many milliseconds of idleness the automatic demo starts
    // (0: it does not), and its start.
    virtual uint32_t demoIdleLimit() = 0;
    virtual void startDemo() = 0;
    // New screens, owned by the caller (null for none): the menu the global
    // main-menu command shows, and the one the navigation-menu command shows
    // (the navigation menu while a route is followed, else the main menu).
    virtual UIDialog* createMainMenu() = 0;
    virtual UIDialog* createNavigationMenu() = 0;
    // Answer Yes to leaving the program: keeps the itinerary for the next
    // start and closes the main window.
    virtual void leaveProgram() = 0;
    // Starts navigation to a world position.
    virtual void navigateTo(UIPoint position) = 0;
    // Centres the map screen on a world position at the scale and redraws.
    virtual void centreMapOn(UIPoint position, float scale) = 0;
    // Redraws the map screen when it exists and is ready.
    virtual void refreshMapScreen() = 0;
    // The pane that the program hands its download events to, and the news
    // that a pane is gone (the program forgets it when it is the current one).
    virtual void setDownloadPane(UIDialog* pane) = 0;
    virtual void downloadPaneGone(UIDialog* pane) = 0;
    // The configured external programs and the folder they live in, and
    // the start of one (a full path); false when it cannot be asked for.
    virtual std::vector<std::string> externalPrograms() = 0;
    virtual std::string programFolder() = 0;
    virtual bool launchProgram(const std::string& path) = 0;
    // Holds or frees pen input while the macro player shows a message.
    virtual void setPenInputHold(bool hold) = 0;
};

}  // namespace korvel
