// What the store, voice list and update screens ask of the application: its
// name, the restart notice, the end and the restart of the program, and the
// screens of other areas through the menu host. The application holds it and
// hands it to the store screens it builds.
#pragma once

#include "app/AppRestartMessage.h"
#include "screens/store/StoreHost.h"

namespace korvel {

class AppMenuHost;
class AppEnvironment;

class AppStoreHost : public StoreHost {
public:
    AppStoreHost(const AppEnvironment& environment, const RestartMessagePorts& restart, AppMenuHost& menus)
        : environment_(environment), restart_(restart), menus_(menus) {}
    AppStoreHost(const AppStoreHost&) = delete;
    AppStoreHost& operator=(const AppStoreHost&) = delete;

    std::string applicationName() override;
    // The reason in red, the line that asks for a restart and where help is
    // found; nothing shows while there is no dialog stack.
    void showRestartMessage(const std::string& reason) override;
    // The main window closes, which ends the program.
    void closeProgram() override;
    // Posted as application event 11: the program restarts once the
    // screen that asked has gone.
    void restartProgram() override;
    UIDialog* createScreen(int dialogId) override;

private:
    const AppEnvironment& environment_;
    // Its program and user-interface thread also end and restart the program.
    RestartMessagePorts restart_;
    AppMenuHost& menus_;
};

}  // namespace korvel
