#include "screens/favourites/IconFile.h"

#include <algorithm>
#include <filesystem>

namespace korvel {

bool isIconFile(const std::string& icon) {
    return icon.find('/') != std::string::npos || icon.find('\\') != std::string::npos;
}

std::string iconFileName(const std::string& icon) {
    const size_t cut = icon.find_last_of("/\\");
    return cut == std::string::npos ? icon : icon.substr(cut + 1);
}

std::string resolveIconFile(const std::string& dataFolder, const std::string& icon) {
    if (dataFolder.empty() || icon.empty()) return {};
    std::string relative = icon;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    relative.erase(0, relative.find_first_not_of('/'));
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder(dataFolder);
    if (!folder.has_filename()) folder = folder.parent_path();
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error) return {};
    const fs::path full = fs::weakly_canonical(base / relative, error);
    if (error) return {};
    // Inside means the base's every component starts the path, and
    // something follows them.
    auto b = base.begin();
    auto f = full.begin();
    for (; b != base.end(); ++b, ++f) {
        if (f == full.end() || *b != *f) return {};
    }
    return f == full.end() ? std::string() : full.string();
}

}  // namespace korvel
