// The launcher on the card: installs the program from the card's package,
// upgrades an older installation or only enables the tile again when the
// installed version is the card's; registers the tile and the rule client
// and starts the program; on "uninstall" hides the tile and remembers
// whether it was shown. Every installation run is logged.
#pragma once

#include "common/ExportCall.h"
#include "platform/linux/RegistryStore.h"

#include <ctime>
#include <functional>
#include <string>

namespace korvel::companions {

inline constexpr const char* kMakerModel = "KORVEL Q710";
inline constexpr const char* kHardwareKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Shell\\Keys\\40C5";

struct AutorunPaths {
    std::string package;      // the card's package; empty without a card holding it
    std::string versionFile;  // the card's "setup.vn"
    std::string program;      // the installed program
    std::string shortcut;     // the program's start-menu entry
    std::string log;          // "install.txt"
};

// What the launcher does to the device; main() gives the real one, tests
// their own.
struct AutorunDevice {
    ExportCaller call;
    // Runs the installer on the package and waits for it: what it said
    // when it failed (why), else empty.
    std::function<std::string(const std::string& package)> runInstaller;
    // Whether the program file exists, and starting it without waiting.
    std::function<bool(const std::string& program)> programExists;
    std::function<void(const std::string& program)> startProgram;
    std::function<std::time_t()> now;
    std::string oemInfo;
};

class AutorunLauncher {
public:
    AutorunLauncher(platform::RegistryStore& registry, AutorunPaths paths, AutorunDevice device)
        : registry_(registry), paths_(std::move(paths)), device_(std::move(device)) {}

    void installFromCard();
    void disableTodayItem();

    // The first line of the version file: at most 12 bytes, cut at the first
    // CR or LF; empty when the file is missing.
    static std::string cardVersion(const std::string& path);

private:
    void logLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logTime(const char* format);
    void registerTodayItem();
    void unregisterTodayItem();
    void registerSmsFilter();
    void unregisterComServer(const char* library);
    void runCabInstaller();
    void startProgram();

    platform::RegistryStore& registry_;
    AutorunPaths paths_;
    AutorunDevice device_;
};

}  // namespace korvel::companions
