#include "app/AppUiHost.h"

#include "app/Application.h"
#include "datafile/CustomisationTable.h"
#include "screens/menus/MenuHost.h"

namespace korvel {

std::string AppUiHost::setting(const std::string& name) {
    const std::string* value = app_.stores.settings ? app_.stores.settings->find(name) : nullptr;
    return value != nullptr ? *value : std::string();
}

bool AppUiHost::setSetting(const std::string& name, const std::string& value) {
    if (!app_.stores.settings) {
        return false;
    }
    app_.stores.settings->setSetting(name, value);
    return true;
}

void AppUiHost::postAppEvent(int code, intptr_t param) {
    app_.postAppEvent(code, param);
}

void AppUiHost::closeMainWindow() {
    app_.destroyMainWindow();
}

std::string AppUiHost::dataPath() {
    return app_.environment.rootFolder;
}

std::string AppUiHost::applicationName() {
    return app_.environment.identity().applicationName;
}

std::string AppUiHost::programFolder() {
    return app_.environment.programFolder;
}

bool AppUiHost::startupFailed() {
    return app_.bootFailed;
}

bool AppUiHost::customisationText(int entry, std::string& text) {
    return app_.platform.customisation != nullptr &&
           app_.platform.customisation->getCustomString(uint32_t(entry), text);
}

UIDialog* AppUiHost::createDialog(int dialogId) {
    return menuHost().createScreen(dialogId, 0);
}

void AppUiHost::returnToMap() {
    if (DialogStack* stack = app_.dialogStack()) stack->closeToRoot();
    refreshMapScreen();
}

}  // namespace korvel
