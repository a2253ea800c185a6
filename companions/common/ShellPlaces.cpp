/*
 * Joins paths as plain text without checking that anything exists there; an empty
 * KORVEL_COMPANIONS counts as unset, and an unreadable /proc/self/exe link gives ".".
 */
#include "common/ShellPlaces.h"

#include <cstdlib>
#include <filesystem>

namespace korvel::companions {

std::string companionFolder() {
    if (const char* folder = std::getenv("KORVEL_COMPANIONS"); folder != nullptr && *folder != '\0') return folder;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

std::string companionLibrary(std::string_view name) {
    return companionFolder() + "/" + std::string(name);
}

}  // namespace korvel::companions
