// korvel-pkginstall PACKAGE | --uninstall
// The installer of this machine: unpacks the program's package (a tar file)
// into the program folder between the install hook's Install_Init and
// Install_Exit, and records what it unpacked; --uninstall calls
// Uninstall_Init, removes what was recorded and calls Uninstall_Exit. The
// hook is the companions' libkorvelsetup.so. A package with a member outside
// the program folder, or of another kind than files and folders, is refused
// before anything changes. Exit 0 on success, 1 when the package is refused,
// the hook cancels or a member could not be written, 2 on a usage error
// (--help and -h print the usage and exit 0).
#include "common/PackageArchive.h"
#include "common/ShellPlaces.h"
#include "core/io/CardFile.h"
#include "platform/DeviceLocations.h"
#include "usage/ToolUsage.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace korvel::companions;

namespace {

constexpr const char* kManifest = ".korvel-installed";
constexpr size_t kMaxPackageBytes = size_t(1) << 30;
constexpr const char* kUsage =
    "usage: korvel-pkginstall PACKAGE | --uninstall\n"
    "Unpacks the program's package (a tar file, as Korvel/Setup/KorvelWM6.tar on\n"
    "a card) into the program folder through the install hook, or removes what\n"
    "it unpacked. korvel-autorun runs it; the hook lets only that run go ahead.\n"
    "  --uninstall  removes the installed files\n"
    "  --help, -h   prints this text\n";

struct Hook {
    void* library = nullptr;
    int32_t (*installInit)(void*, int32_t, int32_t, const char*) = nullptr;
    int32_t (*installExit)(void*, const char*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
    int32_t (*uninstallInit)(void*, const char*) = nullptr;
    int32_t (*uninstallExit)(void*) = nullptr;
};

bool loadHook(Hook& hook) {
    hook.library = dlopen(companionLibrary(kSetupLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (hook.library == nullptr) return false;
    hook.installInit = reinterpret_cast<decltype(hook.installInit)>(dlsym(hook.library, "Install_Init"));
    hook.installExit = reinterpret_cast<decltype(hook.installExit)>(dlsym(hook.library, "Install_Exit"));
    hook.uninstallInit = reinterpret_cast<decltype(hook.uninstallInit)>(dlsym(hook.library, "Uninstall_Init"));
    hook.uninstallExit = reinterpret_cast<decltype(hook.uninstallExit)>(dlsym(hook.library, "Uninstall_Exit"));
    return hook.installInit && hook.installExit && hook.uninstallInit && hook.uninstallExit;
}

// Makes the member's folders below the program folder; false when one of
// them is something else than a real folder (a link among them).
bool makeFolders(const std::string& root, const std::string& relative) {
    std::string path = root;
    size_t start = 0;
    while (start < relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        path += "/" + relative.substr(start, end - start);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 && mkdir(path.c_str(), 0755) != 0) return false;
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        start = end + 1;
    }
    return true;
}

// Writes a file through a temporary name beside it; a rename replaces
// whatever stood there, a link included, never what it points to.
bool writeMember(const std::string& root, const PackageMember& member, std::string_view bytes) {
    const size_t slash = member.name.rfind('/');
    if (slash != std::string::npos && !makeFolders(root, member.name.substr(0, slash))) return false;
    const std::string path = root + "/" + member.name, temporary = path + ".part";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0755);
    if (fd < 0) return false;
    const std::string_view data = bytes.substr(member.offset, member.size);
    bool written = true;
    for (size_t done = 0; written && done < data.size();) {
        const ssize_t count = write(fd, data.data() + done, data.size() - done);
        written = count > 0;
        done += written ? size_t(count) : 0;
    }
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// What stops the package from being installed before anything changes:
// a path that is no regular file (a folder, a named pipe), a file too
// large or one that is no package; empty when `members` are ready.
std::string readMembers(const std::string& packagePath, const korvel::CardFileText& package,
                        std::vector<PackageMember>& members) {
    if (package.refused()) return package.refusal;
    if (!package.read()) return packagePath + " is not read: there is no such file";
    std::string error;
    return readPackage(package.bytes, members, error) ? std::string() : packagePath + ": " + error;
}

int install(const std::string& packagePath) {
    const korvel::CardFileText package = korvel::readCardFile(packagePath, kMaxPackageBytes);
    std::vector<PackageMember> members;
    if (const std::string refusal = readMembers(packagePath, package, members); !refusal.empty()) {
        std::fprintf(stderr, "korvel-pkginstall: %s\n", refusal.c_str());
        return 1;
    }
    Hook hook;
    if (!loadHook(hook)) {
        std::fprintf(stderr, "korvel-pkginstall: no install hook in %s\n", companionFolder().c_str());
        return 1;
    }
    const std::string root = korvel::platform::programFolder();
    if (hook.installInit(nullptr, 1, 0, root.c_str()) != 0) {
        std::fputs("korvel-pkginstall: the installation was cancelled\n", stderr);
        return 1;
    }
    uint32_t failedFolders = mkdir(root.c_str(), 0755) != 0 && errno != EEXIST ? 1 : 0, failedFiles = 0;
    std::ofstream manifest(root + "/" + kManifest, std::ios::app);
    for (const PackageMember& member : members) {
        const bool done = member.folder ? makeFolders(root, member.name) : writeMember(root, member, package.bytes);
        (member.folder ? failedFolders : failedFiles) += done ? 0 : 1;
        if (done && !member.folder) manifest << member.name << '\n';
    }
    manifest.close();
    hook.installExit(nullptr, root.c_str(), failedFolders, failedFiles, 0, 0, 0);
    if (failedFolders + failedFiles != 0) {
        std::fprintf(stderr, "korvel-pkginstall: %u members could not be written\n", failedFolders + failedFiles);
        return 1;
    }
    return 0;
}

int uninstall() {
    Hook hook;
    if (!loadHook(hook)) {
        std::fprintf(stderr, "korvel-pkginstall: no install hook in %s\n", companionFolder().c_str());
        return 1;
    }
    const std::string root = korvel::platform::programFolder();
    hook.uninstallInit(nullptr, root.c_str());
    std::ifstream manifest(root + "/" + kManifest);
    for (std::string name; std::getline(manifest, name);) {
        if (memberNameInside(name)) unlink((root + "/" + name).c_str());
    }
    unlink((root + "/" + kManifest).c_str());
    hook.uninstallExit(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace tools = korvel::tools;
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    if (const std::string unknown = tools::unknownOption(argc, argv, {{"--uninstall"}}); !unknown.empty()) {
        return tools::usageError("korvel-pkginstall", unknown, kUsage);
    }
    if (argc != 2 || argv[1][0] == '\0')
        return tools::usageError("korvel-pkginstall", "one PACKAGE or --uninstall", kUsage);
    return std::strcmp(argv[1], "--uninstall") == 0 ? uninstall() : install(argv[1]);
}
