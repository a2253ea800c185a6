/*
 * Keeps the program's folders and paths, finds which search folder holds a file, and creates
 * folders that are missing. Paths built by joinPath are cut to the path limit, while folders
 * passed to the setters are stored as given. setRootFolder and setSearchFolder can both write the
 * first search folder, so the later call decides. findFile tries the folders in index order and
 * falls back on defaultFolder.
 */
#include "core/config/AppEnvironment.h"

#include "core/io/FolderOperations.h"
#include "platform/DeviceLocations.h"

namespace korvel {

namespace {

constexpr const char* kImagesArchive = "images.zbi";

std::string cut(std::string text) {
    if (text.size() > kMaxPathLength) {
        text.resize(kMaxPathLength);
    }
    return text;
}

}  // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return cut(std::move(path));
}

// The result refers to a stored folder, not a copy, so its text changes when that search folder is
// set again.
const std::string& AppEnvironment::findFile(std::string_view name) const {
    if (name.empty()) {
        return defaultFolder();
    }
    for (const std::string& folder : searchFolders_) {
        // An empty folder must be skipped, because joinPath would turn it into "/name" and test a
        // file at the root of the file system.
        if (!folder.empty() && pathExists(joinPath(folder, name))) {
            return folder;
        }
    }
    return defaultFolder();
}

const std::string& AppEnvironment::defaultFolder() const {
    if (deviceModelCode_ == kModelPreferringSecondFolder && !searchFolders_[1].empty()) {
        return searchFolders_[1];
    }
    return searchFolders_[0];
}

void AppEnvironment::setRootFolder(std::string_view folder) {
    rootFolder = std::string(folder);
    fontsFolder = joinPath(folder, "fonts");
    searchFolders_[0] = joinPath(folder, "maps");
}

void AppEnvironment::setDatabasePath(std::string_view path) {
    databasePath = std::string(path);
    if (!databasePath.empty()) {
        demoDatabasePath = databasePath + "Demo";
    }
}

void AppEnvironment::setItinerariesFolder(std::string_view path) {
    itinerariesFolder = std::string(path);
    if (!itinerariesFolder.empty() && !pathExists(itinerariesFolder)) {
        FileSystemFolders().createFolder(itinerariesFolder);
    }
}

void AppEnvironment::setIdentity(std::string_view model, std::string_view deviceId, std::string_view applicationName,
                                 std::string_view secondApplicationName, std::string_view secondDeviceText) {
    identity_.model = std::string(model);
    identity_.deviceId = std::string(deviceId);
    identity_.applicationName = std::string(applicationName);
    identity_.secondApplicationName = std::string(secondApplicationName);
    identity_.version = kAppVersion;
    identity_.secondDeviceText = std::string(secondDeviceText);
}

void AppEnvironment::setSearchFolder(int i, std::string_view folder) {
    if (i >= 0 && i < kSearchFolders) {
        searchFolders_[static_cast<std::size_t>(i)] = std::string(folder);
    }
}

bool AppEnvironment::dataFolderExists() const {
    return !dataFolder.empty() && pathExists(dataFolder);
}

bool AppEnvironment::createPath(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    if (pathExists(path)) {
        return true;
    }
    FileSystemFolders folders;
    // For "/a/b" the prefix grows from "/" to "/a/" and then "/a/b/"; a relative path starts from
    // an empty prefix.
    std::string prefix = path.front() == '/' ? "/" : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // Leading, trailing and doubled slashes give empty components, which create nothing.
        if (end > start) {
            prefix.append(path.substr(start, end - start));
            prefix += '/';
            if (!pathExists(prefix) && !folders.createFolder(prefix)) {
                break;
            }
        }
        // After the last component end is path.size(), so start moves one past it and the loop
        // ends.
        start = end + 1;
    }
    return pathExists(path);
}

std::string findDataFolderOnCards(std::string_view candidate, std::string_view applicationName) {
    if (!candidate.empty() && pathExists(joinPath(candidate, kImagesArchive))) {
        return std::string(candidate);
    }
    // Without a name the joined path would be the card's own root, and an archive lying there
    // would make the whole card the data folder.
    if (applicationName.empty()) {
        return {};
    }
    for (const std::string& card : platform::storageCards()) {
        const std::string folder = joinPath(card, applicationName);
        if (pathExists(joinPath(folder, kImagesArchive))) {
            return folder;
        }
    }
    return {};
}

}  // namespace korvel
