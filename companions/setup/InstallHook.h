// The install hook around the installer's work: it lets an installation go
// ahead only when the launcher asked for it ("AutoInstall" is "yes"),
// records a clean installation as "InstallDate", and on removal unregisters
// the rule client and the tile and clears what the program and the launcher
// left in the registry.
#pragma once

#include "common/ExportCall.h"
#include "platform/linux/RegistryStore.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace korvel::companions {

inline constexpr int kInstallContinue = 0, kInstallCancel = 1;
inline constexpr const char* kRunLauncherText = "To install this application please run korvel-autorun!";

struct InstallFailures {
    uint32_t folders = 0, files = 0, registryKeys = 0, registryValues = 0, shortcuts = 0;
    bool any() const { return (folders | files | registryKeys | registryValues | shortcuts) != 0; }
};

class InstallHook {
public:
    using Now = std::function<std::time_t()>;
    using MessageBox = std::function<void(const std::string& text, const std::string& caption)>;

    InstallHook(platform::RegistryStore& registry, Now now, ExportCaller call, MessageBox show)
        : registry_(registry), now_(std::move(now)), call_(std::move(call)), show_(std::move(show)) {}

    int installInit();
    int installExit(const InstallFailures& failures);
    int uninstallInit();

    // "%d-%d-%d" of the day, month and year in UTC, without leading zeros.
    static std::string installDate(std::time_t time);

private:
    platform::RegistryStore& registry_;
    Now now_;
    ExportCaller call_;
    MessageBox show_;
};

}  // namespace korvel::companions
