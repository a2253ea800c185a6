/*
 * Answers where the program finds its cards and keeps its files. When KORVEL_ROOT names an
 * existing folder, the locations are fixed names below it; otherwise they come from the desktop's
 * environment variables, the user's password entry and built-in fallbacks. Nothing is cached or
 * created here: the environment is read anew on each call, and a returned path need not exist
 * unless the code tests it.
 */
#include "platform/DeviceLocations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Follows symbolic links, so a link to a folder counts as one.
bool isFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A lone "/" is kept, as stripping it would leave an empty path.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// An empty answer means that no root is set and tells the callers to go on to their normal
// location; the folder itself is not tested.
std::string belowRoot(const char* name) {
    const std::string root = korvelRoot();
    return root.empty() ? std::string() : root + "/" + name;
}

// The variable's value, else the field of the user's password entry.
std::string userValue(const char* variable, char* passwd::*field) {
    std::string value = environment(variable);
    if (value.empty()) {
        if (const passwd* entry = getpwuid(getuid())) {
            value = entry->*field;
        }
    }
    return value;
}

std::string homeFolder() {
    return userValue("HOME", &passwd::pw_dir);
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const std::string value = environment(variable);
    if (!value.empty() && value.front() == '/') {
        return withoutTrailingSlash(value);
    }
    return homeFolder() + "/" + fallbackBelowHome;
}

// With the error code passed, a parent that is missing or unreadable adds nothing instead of
// throwing. Names with a leading dot are skipped.
void addSubfolders(const std::string& parent, std::set<std::string>& cards) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() != '.' && isFolder(entry.path().string())) {
            cards.insert(entry.path().string());
        }
    }
}

}  // namespace

// A variable that names no existing folder counts as unset.
std::string korvelRoot() {
    const std::string root = withoutTrailingSlash(environment("KORVEL_ROOT"));
    return isFolder(root) ? root : std::string();
}

// The set drops a card found by two ways and puts the result in name order. With a root set, only
// its "cards" folder is searched.
std::vector<std::string> storageCards() {
    std::set<std::string> cards;
    if (const std::string cardsFolder = belowRoot("cards"); !cardsFolder.empty()) {
        addSubfolders(cardsFolder, cards);
        return {cards.begin(), cards.end()};
    }
    if (const std::string user = userValue("USER", &passwd::pw_name); !user.empty()) {
        addSubfolders("/media/" + user, cards);
        addSubfolders("/run/media/" + user, cards);
    }
    const std::string listed = environment("KORVEL_STORAGE_CARDS");
    size_t start = 0;
    // Running up to and including the size handles the last piece: "a:b" gives "a" (start 0, end
    // 1), then "b" (start 2, end 3), and start 4 ends the loop. Empty pieces fail the folder test.
    while (start <= listed.size()) {
        const size_t end = std::min(listed.find(':', start), listed.size());
        const std::string folder = withoutTrailingSlash(listed.substr(start, end - start));
        if (isFolder(folder)) {
            cards.insert(folder);
        }
        start = end + 1;
    }
    return {cards.begin(), cards.end()};
}

std::string programFolder() {
    if (const std::string folder = belowRoot("program"); !folder.empty()) {
        return folder;
    }
    std::error_code error;
    // The link leads to the running executable, so the answer does not depend on the working
    // directory.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

std::string registryFolder() {
    if (const std::string folder = belowRoot("registry"); !folder.empty()) {
        return folder;
    }
    return xdgFolder("XDG_CONFIG_HOME", ".config") + "/korvel";
}

std::string spoolFolder() {
    if (const std::string folder = belowRoot("spool"); !folder.empty()) {
        return folder;
    }
    return xdgFolder("XDG_DATA_HOME", ".local/share") + "/korvel/spool";
}

std::string runFolder() {
    if (const std::string folder = belowRoot("run"); !folder.empty()) {
        return folder;
    }
    const std::string runtime = withoutTrailingSlash(environment("XDG_RUNTIME_DIR"));
    if (!runtime.empty() && runtime.front() == '/') {
        return runtime + "/korvel";
    }
    // The user id in the name keeps the folders of different users apart.
    return "/tmp/korvel-" + std::to_string(getuid());
}

}  // namespace korvel::platform
