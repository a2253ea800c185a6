#include "ui/grid/ExternalLauncher.h"

#include "core/io/PlainFileName.h"
#include "platform/ProcessSpawn.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace korvel {
namespace {

// The canonical form of an existing path, "" when it cannot be resolved.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Whether the canonical path lies below the canonical base.
bool below(const std::string& path, const std::string& base) {
    return !path.empty() && !base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
           (path[base.size()] == '/' || base == "/");
}

// The folder's canonical path when it lies in the folder that holds it (the
// card's data folder): a folder that is a link out of there (to the
// system's programs, say) resolves to none.
std::string confinedFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    const std::string real = canonical(folder);
    return below(real, canonical(folder.substr(0, slash))) ? real : std::string();
}

}  // namespace

ExternalLauncher::ExternalLauncher(std::string folder, std::vector<std::string> allowed)
    : folder_(std::move(folder)), allowed_(std::move(allowed)) {}

bool ExternalLauncher::safeName(std::string_view name) {
    return isPlainFileName(name);
}

std::string ExternalLauncher::buildPath(std::string_view folder, std::string_view name) {
    if (folder.empty() || !safeName(name)) return {};
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    std::string path(folder);
    path += '/';
    path += name;
    return path.size() < kMaxPath ? path : std::string();
}

ExternalLauncher::Target ExternalLauncher::resolve(std::string_view name) const {
    const std::string path = buildPath(folder_, name);
    if (path.empty()) return {};
    // A link may point anywhere: the folder must resolve inside the card,
    // and the file itself inside the folder.
    const std::string real = canonical(path);
    if (!below(real, confinedFolder(folder_))) {
        return {};
    }
    struct stat info {};
    if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return {Kind::Document, real};
    const bool allowed = std::find(allowed_.begin(), allowed_.end(), name) != allowed_.end();
    return allowed ? Target{Kind::Program, real} : Target{};
}

ExternalLauncher::Kind ExternalLauncher::classify(std::string_view name) const {
    return resolve(name).kind;
}

std::string ExternalLauncher::programPath(std::string_view name) const {
    Target target = resolve(name);
    return target.kind == Kind::Program ? target.path : std::string();
}

pid_t ExternalLauncher::launch(std::string_view name) const {
    Target target = resolve(name);
    if (target.kind == Kind::None) return -1;
    if (target.kind == Kind::Document) return platform::openWithDesktop(target.path);
    const pid_t child = platform::spawnProgram(target.path, {}, false);
    if (child < 0) return -1;
    platform::reapInBackground(child);
    return child;
}

}  // namespace korvel
