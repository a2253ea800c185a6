#include "ui/ToolkitEnvironment.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {
namespace {

InstalledHost<ToolkitEnvironment> installed("toolkit environment");

}  // namespace

ToolkitEnvironment& toolkitEnvironment() {
    return installed.get();
}

void setToolkitEnvironment(ToolkitEnvironment* environment) {
    installed.set(environment);
}

void removeToolkitEnvironment(const ToolkitEnvironment* environment) {
    installed.remove(environment);
}

}  // namespace korvel
