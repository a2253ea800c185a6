#include "screens/menus/MenuHost.h"

#include "ui/UiHost.h"

namespace korvel {
namespace {

MenuHost& defaultHost() {
    static MenuHost host;
    return host;
}

MenuHost* installed = nullptr;

}  // namespace

UIDialog* MenuHost::createScreen(int dialogId, int /*mode*/) {
    return uiHost().createDialog(dialogId);
}

MenuHost& menuHost() {
    return installed != nullptr ? *installed : defaultHost();
}

void setMenuHost(MenuHost* host) {
    installed = host;
}

}  // namespace korvel
