/*
 * Reads one folder into a list that two threads share. run() goes through the folder on the
 * worker's side, filters file names with matches() and stores entries through add(), while the
 * chooser polls takeChanged() and copies the list with entries(). lock_ guards the list and the
 * change flag; done_ is atomic and is set last.
 */
#include "screens/favourites/FolderListing.h"

#include "core/text/TextFold.h"
#include "screens/favourites/IconFile.h"

#include <filesystem>

namespace korvel {

bool FolderListing::matches(const std::string& name, const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        if (pattern == "*.*" || pattern == "*") return true;
        // "*.ext": the name ends with ".ext", compared without case.
        if (pattern.size() > 1 && pattern[0] == '*') {
            // "*.kml" leaves the tail ".kml", so "Trip.KML" matches, while "kml" is shorter than
            // the tail and does not.
            const std::string tail = pattern.substr(1);
            if (name.size() >= tail.size() && foldedEquals(name.substr(name.size() - tail.size()), tail)) {
                return true;
            }
        } else if (foldedEquals(name, pattern)) {
            return true;
        }
    }
    return false;
}

bool FolderListing::add(FolderEntry entry) {
    std::lock_guard<std::mutex> guard(lock_);
    if (entries_.size() >= kMaxEntries) return false;
    entries_.push_back(std::move(entry));
    changed_ = true;
    return true;
}

void FolderListing::run(const std::string& root, const std::string& folder, const std::vector<std::string>& patterns) {
    namespace fs = std::filesystem;
    {
        std::lock_guard<std::mutex> guard(lock_);
        changed_ = true;
    }
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        // A link may point anywhere: only what stays below the root is listed.
        if (resolveInside(root, (fs::path(folder) / name).string().substr(root.size())).empty()) continue;
        FolderEntry entry;
        entry.name = name;
        entry.folder = it->is_directory(error);
        if (!entry.folder) {
            if (!matches(name, patterns)) continue;
            entry.size = it->file_size(error);
        }
        // An entry whose type or size can't be read is left out, and the listing goes on with the
        // next one.
        if (error) {
            error.clear();
            continue;
        }
        // add() refuses once kMaxEntries are kept, so the 101st match ends the listing early;
        // done_ is still set below.
        if (!add(std::move(entry))) break;
    }
    std::lock_guard<std::mutex> guard(lock_);
    changed_ = true;
    done_ = true;
}

bool FolderListing::takeChanged() {
    std::lock_guard<std::mutex> guard(lock_);
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

std::vector<FolderEntry> FolderListing::entries() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
}

}  // namespace korvel
