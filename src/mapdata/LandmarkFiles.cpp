/*
 * Keeps landmark models by exact name and hands out plain pointers to them, which go stale when
 * the folder changes, the index is cleared or it is destroyed.
 */
#include "mapdata/LandmarkFiles.h"

#include "core/io/FolderOperations.h"

namespace korvel {

LandmarkFiles::~LandmarkFiles() {
    clear();
}

int LandmarkFiles::setFolder(const char* path) {
    if (path == nullptr) {
        return 0;
    }
    clear();
    folder_ = path;
    FileSystemFolders list;
    list.listFolder(*folder_, "*.lnd");
    return 1;
}

LandmarkModel* LandmarkFiles::find(std::string_view name) const {
    auto it = models_.find(std::string(name));
    return it == models_.end() ? nullptr : it->second.get();
}

void LandmarkFiles::clear() {
    models_.clear();
}

}  // namespace korvel
