// korvel-autorun [install|uninstall]
// The launcher on the storage card, started by the user: "uninstall" hides
// the tile (the card goes away); anything else installs or upgrades the
// program from the first card holding "Korvel/Setup/KorvelWM6.tar" through
// korvel-pkginstall, registers the tile and the rule client and starts the
// program, or only shows the tile again when the card's version is
// installed. The run is logged in "Korvel/install.txt" below the device's
// root. Always exits 0.
#include "autorun/AutorunLauncher.h"
#include "common/ShellPlaces.h"
#include "platform/DeviceLocations.h"
#include "platform/PlatformProfile.h"
#include "platform/ProcessSpawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

using namespace korvel::companions;
namespace platform = korvel::platform;

namespace {

constexpr const char* kPackageName = "KorvelWM6.tar";

AutorunPaths findPaths() {
    AutorunPaths paths;
    for (const std::string& card : platform::storageCards()) {
        const std::string package = card + "/Korvel/Setup/" + kPackageName;
        if (access(package.c_str(), R_OK) == 0) {
            paths.package = package;
            paths.versionFile = card + "/Korvel/Setup/setup.vn";
            break;
        }
    }
    paths.program = platform::programFolder() + "/korvel";
    paths.shortcut = platform::programFolder() + "/Korvel.desktop";
    const std::string root = platform::korvelRoot();
    paths.log = (root.empty() ? platform::userDataFolder() : root) + "/Korvel/install.txt";
    return paths;
}

// The installer with the package as its one argument, no shell between.
void runInstaller(const std::string& package) {
    const pid_t child = platform::spawnProgram(companionFolder() + "/korvel-pkginstall", {package}, false);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

// The program in a session of its own: it outlives the launcher.
void startDetached(const std::string& program) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = -1;
    posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
}

}  // namespace

int main(int argc, char** argv) {
    platform::RegistryStore registry;
    platform::PlatformProfile profile;
    profile.loadDevice(platform::programFolder() + "/Korvel.ini");
    AutorunDevice device{callExport,
                         runInstaller,
                         [](const std::string& program) { return access(program.c_str(), X_OK) == 0; },
                         startDetached,
                         [] { return std::time(nullptr); },
                         profile.oemInfo()};
    AutorunLauncher launcher(registry, findPaths(), std::move(device));
    if (argc > 1 && std::strcmp(argv[1], "uninstall") == 0) {
        launcher.disableTodayItem();
    } else {
        launcher.installFromCard();
    }
    return 0;
}
