#include "ui/UiHost.h"

namespace korvel {
namespace {

UiHost defaultHost;
UiHost* installedHost = nullptr;

}  // namespace

UiHost& uiHost() {
    return installedHost != nullptr ? *installedHost : defaultHost;
}

void setUiHost(UiHost* host) {
    installedHost = host;
}

}  // namespace korvel
