/*
 * Passes the store screens' requests on to the application's own parts: its identity, the restart
 * notice, the main window, the event queue and the menu host.
 */
#include "app/AppStoreHost.h"

#include "app/AppMenuHost.h"
#include "app/AppPlatform.h"
#include "app/AppRestartMessage.h"
#include "app/AppUiThread.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"

namespace korvel {

std::string AppStoreHost::applicationName() {
    return environment_.identity().applicationName;
}

void AppStoreHost::showRestartMessage(const std::string& reason) {
    // Qualified, because the bare name would find this member first and not the free function.
    korvel::showRestartMessage(restart_, reason);
}

void AppStoreHost::closeProgram() {
    restart_.program.destroyMainWindow();
}

void AppStoreHost::restartProgram() {
    restart_.ui.postAppEvent(kEventRestart, 0);
}

UIDialog* AppStoreHost::createScreen(int dialogId) {
    return menus_.createScreen(dialogId, 0);
}

}  // namespace korvel
