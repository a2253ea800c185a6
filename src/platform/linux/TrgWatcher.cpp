/*
 * Collects trigger files from a list of folders in two stages. scan lists the folders and stores
 * the candidates in found_; load then keeps the readable ones in loaded_, which pending and
 * triggers report, so a scan shows up there only after a load. Both stages do their disk work
 * outside the lock and hold it just to copy or swap a list, so readers do not wait for the disk.
 */
#include "platform/TrgWatcher.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace korvel::platform {

namespace {

constexpr std::string_view kTriggerExtension = ".trg";

bool isTriggerName(const std::string& name) {
    // A name needs something before the extension: ".trg" alone is refused, while "a.TRG" passes
    // because its tail is lowered before comparing.
    if (name.size() <= kTriggerExtension.size()) {
        return false;
    }
    const std::string tail = name.substr(name.size() - kTriggerExtension.size());
    return std::equal(tail.begin(), tail.end(), kTriggerExtension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::vector<std::string> triggersIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    // The calls with an error code do not throw: a missing folder gives an empty list, and an
    // error midway keeps what was found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && isTriggerName(it->path().filename().string())) {
            found.push_back(it->path().string());
        }
    }
    // Directory order is unspecified; sorting makes the result repeatable within a folder, while
    // the folders keep the order in which they were added.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

void TrgWatcher::addFolder(std::string folder) {
    // Empty names, repeats and folders beyond kMaxFolders are ignored without a report.
    if (!folder.empty() && folders_.size() < kMaxFolders &&
        std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
        folders_.push_back(std::move(folder));
    }
}

size_t TrgWatcher::scan() {
    std::vector<std::string> found;
    // folders_ is used without the lock here and in addFolder, so the two must not run at the same
    // time.
    for (const std::string& folder : folders_) {
        std::vector<std::string> triggers = triggersIn(folder);
        found.insert(found.end(), triggers.begin(), triggers.end());
    }
    std::lock_guard<RecursiveLock> guard(lock_);
    found_ = std::move(found);
    return found_.size();
}

size_t TrgWatcher::load() {
    std::vector<std::string> found;
    {
        std::lock_guard<RecursiveLock> guard(lock_);
        found = found_;
    }
    std::vector<std::string> loaded;
    for (const std::string& path : found) {
        // Checked without opening: a named pipe in a trigger's place would
        // hold an open until a writer came.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0) {
            loaded.push_back(path);
        } else {
            std::fprintf(stderr, "trigger %s not readable\n", path.c_str());
        }
    }
    std::lock_guard<RecursiveLock> guard(lock_);
    // Replaces the former list as a whole. found_ stays as it is, so another load without a scan
    // checks the same paths again.
    loaded_ = std::move(loaded);
    return loaded_.size();
}

bool TrgWatcher::pending() const {
    std::lock_guard<RecursiveLock> guard(lock_);
    return !loaded_.empty();
}

std::vector<std::string> TrgWatcher::triggers() const {
    std::lock_guard<RecursiveLock> guard(lock_);
    return loaded_;
}

}  // namespace korvel::platform
