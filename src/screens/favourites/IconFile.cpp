/*
 * Tells image-file icons from named icons by their slashes and turns a stored path into a full
 * path when it stays inside a given folder. showIconRow() builds an editor's row from these
 * helpers. FolderListing relies on resolveInside() too, so a change there also affects which
 * entries the file chooser lists.
 */
#include "screens/favourites/IconFile.h"

#include "screens/favourites/FavouriteScreenTexts.h"
#include "ui/rows/ButtonRowItem.h"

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

std::string resolveInside(const std::string& folder, const std::string& relative) {
    if (folder.empty()) return {};
    std::string inner = relative;
    std::replace(inner.begin(), inner.end(), '\\', '/');
    // A leading "/" would make inner absolute, and base / inner would then drop the base.
    inner.erase(0, inner.find_first_not_of('/'));
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path start(folder);
    if (!start.has_filename()) start = start.parent_path();
    const fs::path base = fs::weakly_canonical(start, error);
    if (error) return {};
    const fs::path full = fs::weakly_canonical(base / inner, error);
    if (error) return {};
    // Inside means every component of the base starts the path, and
    // something follows them.
    auto b = base.begin();
    auto f = full.begin();
    // Comparing whole components keeps "/data2/a.png" out of "/data"; a plain text prefix would
    // let it through.
    for (; b != base.end(); ++b, ++f) {
        if (f == full.end() || *b != *f) return {};
    }
    return f == full.end() ? std::string() : full.string();
}

std::string resolveIconFile(const std::string& dataFolder, const std::string& icon) {
    return icon.empty() ? std::string() : resolveInside(dataFolder, icon);
}

void showIconRow(ButtonRowItem& row, const std::string& icon, const std::string& dataFolder,
                 const std::string& standardIcon, const std::string& named) {
    row.title = screenText(kTextIcon);
    row.iconFolder = "favorites";
    row.iconName = icon.empty() || isIconFile(icon) ? standardIcon : icon;
    row.subtitle = icon.empty() || named.empty() ? screenText(kTextStandardIcon) : named;
    row.imagePath.clear();
    row.tag = 0;
    if (isIconFile(icon)) {
        row.subtitle = iconFileName(icon);
        row.imagePath = resolveIconFile(dataFolder, icon);
        // A path that doesn't resolve still shows its file name, but with an empty imagePath and
        // tag 0.
        row.tag = row.imagePath.empty() ? 0 : 3;
    }
}

}  // namespace korvel
