// korvel-autorun [install|uninstall]
// The launcher on the storage card, started by the user: "uninstall" hides
// the tile (the card goes away); "install", no argument or any other word
// installs or upgrades the program from the first card holding
// "Korvel/Setup/KorvelWM6.tar" through korvel-pkginstall, registers the tile
// and the rule client and starts the program, or only shows the tile again
// when the card's version is installed. The run is logged in
// "Korvel/install.txt" below the device's root. Without such a card nothing
// is installed, logged or registered. Exit 0 after a run, 2 on a usage error
// (--help and -h print the usage and exit 0).
#include "autorun/AutorunLauncher.h"
#include "common/ShellPlaces.h"
#include "core/io/CardFile.h"
#include "platform/DeviceLocations.h"
#include "platform/PlatformProfile.h"
#include "usage/ToolUsage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

using namespace korvel::companions;
namespace platform = korvel::platform;

namespace {

constexpr const char* kPackageName = "KorvelWM6.tar";
// The most of the installer's words kept for the log.
constexpr size_t kLargestSaid = 16 * 1024;
constexpr const char* kUsage =
    "usage: korvel-autorun [install|uninstall]\n"
    "Installs, upgrades or starts Korvel from the first storage card holding\n"
    "Korvel/Setup/KorvelWM6.tar (the card folders below $KORVEL_ROOT/cards, or\n"
    "/media/$USER and $KORVEL_STORAGE_CARDS), logged in Korvel/install.txt.\n"
    "  install     the default: install from the card, or show the tile again\n"
    "  uninstall   the card goes away: hide the tile\n"
    "  --help, -h  prints this text\n";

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

// The installer with the package as its one argument, no shell between;
// what it writes to its error output is read back. What it said when it
// failed, or how it ended when it did not end by itself; empty after a
// success.
std::string runInstaller(const std::string& package) {
    const std::string installer = companionFolder() + "/korvel-pkginstall";
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return "korvel-pkginstall could not be started: " + std::string(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    char* argv[] = {const_cast<char*>(installer.c_str()), const_cast<char*>(package.c_str()), nullptr};
    pid_t child = -1;
    const int started = posix_spawn(&child, installer.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; started == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        if (said.size() < kLargestSaid) said.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    if (started != 0) return "korvel-pkginstall could not be started: " + std::string(std::strerror(started));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    std::fputs(said.c_str(), stderr);
    if (WIFSIGNALED(status)) return said + "korvel-pkginstall ended by signal " + std::to_string(WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : said;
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
    namespace tools = korvel::tools;
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    if (const std::string unknown = tools::unknownOption(argc, argv, {}); !unknown.empty()) {
        return tools::usageError("korvel-autorun", unknown, kUsage);
    }
    if (argc > 2) return tools::usageError("korvel-autorun", "one argument at most", kUsage);
    const AutorunPaths paths = findPaths();
    const bool uninstall = argc > 1 && std::strcmp(argv[1], "uninstall") == 0;
    if (!uninstall && paths.package.empty()) {
        std::fprintf(stderr, "korvel-autorun: no storage card holds Korvel/Setup/%s; nothing installed\n",
                     kPackageName);
        return 0;
    }
    platform::RegistryStore registry;
    platform::PlatformProfile profile;
    const korvel::CardFileText profileText =
        korvel::readCardFile(platform::programFolder() + "/Korvel.ini", korvel::kLargestProfile);
    if (profileText.refused()) {
        std::fprintf(stderr, "korvel-autorun: the device profile %s\n", profileText.refusal.c_str());
    }
    profile.readDevice(profileText.bytes);
    AutorunDevice device{callExport,
                         runInstaller,
                         [](const std::string& program) { return access(program.c_str(), X_OK) == 0; },
                         startDetached,
                         [] { return std::time(nullptr); },
                         profile.oemInfo()};
    AutorunLauncher launcher(registry, paths, std::move(device));
    if (uninstall) {
        launcher.disableTodayItem();
    } else {
        launcher.installFromCard();
    }
    return 0;
}
