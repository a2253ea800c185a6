#include "app/AppStoreHost.h"

#include "app/AppMenuHost.h"
#include "app/AppRestartMessage.h"
#include "app/Application.h"
#include "core/events/AppEvents.h"

namespace korvel {

std::string AppStoreHost::applicationName() {
    return app_.environment().identity().applicationName;
}

void AppStoreHost::showRestartMessage(const std::string& reason) {
    korvel::showRestartMessage(app_, reason);
}

void AppStoreHost::closeProgram() {
    app_.destroyMainWindow();
}

void AppStoreHost::restartProgram() {
    app_.postAppEvent(kEventRestart, 0);
}

UIDialog* AppStoreHost::createScreen(int dialogId) {
    return app_.menus().createScreen(dialogId, 0);
}

}  // namespace korvel
