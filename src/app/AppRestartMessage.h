// The notice that the program must restart: the reason in red, the line
// that asks for a restart and where help is found; its OK ends the program.
#pragma once

#include <string>

namespace korvel {

class AppPlatform;
class AppUiThread;
struct PlatformWing;
struct ScreensWing;

// What the notice needs: the dialog stack it shows on, the customisation
// table that names the program and its help, the lock around dialog
// changes, and the end of the program.
struct RestartMessagePorts {
    const ScreensWing& screens;
    const PlatformWing& platform;
    AppUiThread& ui;
    AppPlatform& program;
};

// Nothing is shown while there is no dialog stack.
void showRestartMessage(const RestartMessagePorts& ports, const std::string& reason);

}  // namespace korvel
