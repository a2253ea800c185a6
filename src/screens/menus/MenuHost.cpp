/*
 * Keeps the program's menu host in one file-local slot, reached only through the get, set and
 * remove functions here.
 */
#include "screens/menus/MenuHost.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {
namespace {

InstalledHost<MenuHost> installed("menu");

}  // namespace

MenuHost& menuHost() {
    return installed.get();
}

void setMenuHost(MenuHost* host) {
    installed.set(host);
}

void removeMenuHost(const MenuHost* host) {
    installed.remove(host);
}

}  // namespace korvel
