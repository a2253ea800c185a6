/*
 * Holds the installed host in one slot of this file, which the three functions below read, fill
 * and clear.
 */
#include "ui/UiHost.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {
namespace {

InstalledHost<UiHost> installed("toolkit");

}  // namespace

UiHost& uiHost() {
    return installed.get();
}

void setUiHost(UiHost* host) {
    installed.set(host);
}

void removeUiHost(const UiHost* host) {
    installed.remove(host);
}

}  // namespace korvel
