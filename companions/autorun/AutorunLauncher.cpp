/*
 * Compares the version on the card with the one recorded in the registry and then either restores
 * the tile's state or runs the whole installation. The two public methods meet in the tile's key:
 * disableTodayItem saves "Enabled" as "LastState", and installFromCard copies it back when the
 * versions match. Otherwise the old registrations are cleared, the installer runs, tile and rule
 * client are registered again, and the presence of "InstallDate" decides whether the new version
 * is recorded and the program started. Libraries, installer, clock and program start are reached
 * through device_.
 */
#include "autorun/AutorunLauncher.h"

#include "common/InstallTraces.h"
#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"
#include "core/io/CardFile.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace korvel::companions {

namespace {

constexpr size_t kVersionBytes = 12;
constexpr size_t kLargestVersionFile = 64 * 1024;
constexpr const char* kOldRuleLibrary = "KVrule.dll";

}  // namespace

// A folder or a named pipe in the version file's place is no version.
std::string AutorunLauncher::cardVersion(const std::string& path) {
    // The cut to 12 bytes comes before the cut at the line end: "1.2.3\r\nKorvel" becomes
    // "1.2.3\r\nKorve" and then "1.2.3". Without a line end find_first_of gives npos, and substr
    // keeps all 12 bytes.
    const std::string version = readCardFile(path, kLargestVersionFile).bytes.substr(0, kVersionBytes);
    return version.substr(0, version.find_first_of("\r\n"));
}

void AutorunLauncher::logLine(const char* format, ...) {
    // The file is opened and closed for each entry, so what was logged before the installer runs
    // is already written when it starts. The folder is created only after a first failure; its
    // error is ignored because the second fopen decides.
    std::FILE* file = std::fopen(paths_.log.c_str(), "a+");
    if (file == nullptr) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(paths_.log).parent_path(), error);
        file = std::fopen(paths_.log.c_str(), "a+");
    }
    // An unwritable log drops the line; the installation goes on.
    if (file == nullptr) return;
    // The entry gets its own star and line end, so a format that itself ends in a newline leaves a
    // blank line after it.
    std::fputc('*', file);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

// The format must take six ints in the order month, day, year, hour, minute, second, in UTC.
// tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 arrives as 2, 5 and 124 and is
// printed as 03-05-2024. The compiler can't check this format against its arguments.
void AutorunLauncher::logTime(const char* format) {
    const std::time_t now = device_.now();
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[96];
    std::snprintf(text, sizeof text, format, utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    logLine("%s", text);
}

void AutorunLauncher::registerTodayItem() {
    device_.call(kTodayLibrary, "RegisterItem");
}

// An empty answer also compares unequal to 0, so a missing library, a missing export and a failure
// code all lead to clearing the key.
void AutorunLauncher::unregisterTodayItem() {
    // Without the tile's library the key is removed here.
    if (device_.call(kTodayLibrary, "UnregisterItem") != 0) clearKey(registry_, kTodayItemKey);
}

void AutorunLauncher::registerSmsFilter() {
    device_.call(kSmsLibrary, "DllRegisterServer");
}

void AutorunLauncher::unregisterComServer(const char* library) {
    device_.call(library, "DllUnregisterServer");
}

// Both registrations are dropped before the package is checked, so they are gone even when there
// is nothing to run; installFromCard registers them again afterwards.
void AutorunLauncher::runCabInstaller() {
    unregisterTodayItem();
    unregisterComServer(kSmsLibrary);
    logLine("    Running \"%s\"...\n", paths_.package.c_str());
    if (paths_.package.empty()) return;
    // The installer's own words say why it failed, a line each.
    std::istringstream said(device_.runInstaller(paths_.package));
    for (std::string line; std::getline(said, line);) logLine("    %s\n", line.c_str());
}

void AutorunLauncher::startProgram() {
    if (!device_.programExists(paths_.program)) return;
    if (device_.oemInfo == kMakerModel) {
        registry_.write(kHardwareKey, "Icon", shellText("\"" + paths_.program + ",0\""));
        registry_.write(kHardwareKey, "Default", shellText("\"" + paths_.shortcut + "\""));
        registry_.write(kHardwareKey, "ResetCmd", shellText("\"" + paths_.shortcut + "\""));
    }
    logLine("    Starting %s ( %s ) ...\n", "Korvel", paths_.program.c_str());
    device_.startProgram(paths_.program);
    logTime("*** Completed at %02d-%02d-%04d @ %02d:%02d:%02d ***");
}

void AutorunLauncher::installFromCard() {
    const std::string card = cardVersion(paths_.versionFile);
    const std::string installed = readProductText(registry_, "AppVersion").value_or("");
    const bool registered = registry_.keyExists(kTodayItemKey);
    // Both conditions are needed: the same version without the tile's key goes through a full
    // installation. Without a "LastState" the tile's "Enabled" stays as it is.
    if (registered && card == installed) {
        const std::optional<uint32_t> lastState = registry_.readNumber(kTodayItemKey, "LastState");
        if (lastState) registry_.write(kTodayItemKey, "Enabled", shellNumber(*lastState));
        return;
    }
    logTime("*** Setup started at %02d-%02d-%04d @ %02d:%02d:%02d ***\n");
    if (registered) {
        logLine("    Switch from %s to v%s...\n", installed.c_str(), card.c_str());
    } else {
        logLine("    Install v%s...\n", card.c_str());
    }
    clearKey(registry_, kTodayItemKey);
    // The old library has to be unregistered while its file still exists, since
    // removeOldPluginFiles deletes it next.
    unregisterComServer(kOldRuleLibrary);
    removeOldPluginFiles(registry_);
    // The mark exists only while the installer runs and is removed whatever the outcome.
    writeProductText(registry_, "AutoInstall", "yes");
    runCabInstaller();
    registry_.removeValue(kProductKey, "AutoInstall");
    const bool installedNow = readProductText(registry_, "InstallDate").has_value();
    // Registered after a failed installation too, so that a previous one
    // keeps its tile and rule client.
    registerTodayItem();
    registerSmsFilter();
    // Otherwise this method leaves the recorded version alone, so that a failed upgrade is not
    // taken for the card's version on the next run.
    if (installedNow && !card.empty()) writeProductText(registry_, "AppVersion", card);
    if (registered) {
        logLine("    %s %s v%s to v%s!\n", installedNow ? "Changed" : "Failed to change", "Korvel", installed.c_str(),
                card.c_str());
    } else {
        logLine("    %s %s!\n", "Korvel", installedNow ? "installed" : "failed to install");
    }
    if (installedNow) startProgram();
}

// Without the tile's key nothing is written, as a write could create the key and make
// installFromCard take the tile for registered. "Enabled" is read before it is zeroed: 1 becomes
// "LastState" 1 and "Enabled" 0, and a missing value counts as 0.
void AutorunLauncher::disableTodayItem() {
    if (!registry_.keyExists(kTodayItemKey)) return;
    const uint32_t enabled = registry_.readNumber(kTodayItemKey, "Enabled").value_or(0);
    registry_.write(kTodayItemKey, "LastState", shellNumber(enabled));
    registry_.write(kTodayItemKey, "Enabled", shellNumber(0));
}

}  // namespace korvel::companions
