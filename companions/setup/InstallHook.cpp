#include "setup/InstallHook.h"

#include "common/InstallTraces.h"
#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"

#include <cstdio>

namespace korvel::companions {

std::string InstallHook::installDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%d-%d-%d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    return text;
}

int InstallHook::installInit() {
    // A text longer than the reader's buffer is not "yes" either.
    if (readProductText(registry_, "AutoInstall").value_or("") == "yes") {
        clearInstallTraces(registry_);
        return kInstallContinue;
    }
    show_(kRunLauncherText, "Setup");
    return kInstallCancel;
}

int InstallHook::installExit(const InstallFailures& failures) {
    if (!failures.any() && writeProductText(registry_, "InstallDate", installDate(now_()))) {
        registry_.removeValue(kProductKey, "AutoInstall");
    }
    return 0;
}

int InstallHook::uninstallInit() {
    // A missing library or export skips its step; the others still run.
    call_(kSmsLibrary, "DllUnregisterServer");
    call_(kTodayLibrary, "UnregisterItem");
    clearKey(registry_, kTodayItemKey);
    removeOldPluginFiles(registry_);
    clearInstallTraces(registry_);
    return 0;
}

}  // namespace korvel::companions
