// The watch over trigger files: a file named "*.trg" that the desktop tool
// filling the card leaves in one of the installed data's folders tells the
// program that content waits for the user at the content store. The start-up
// scans the folders and keeps the triggers it can read; the store client
// then has an offer pending, which the start-up asks the user about.
#pragma once

#include "platform/RecursiveLock.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korvel::platform {

class TrgWatcher {
public:
    // The data folder, the root folder and the second data folder.
    static constexpr size_t kMaxFolders = 3;

    // The lock guards the found and loaded triggers, which the start-up
    // writes and the user-interface thread reads.
    explicit TrgWatcher(RecursiveLock& lock) : lock_(lock) {}

    // An empty folder (one the device lacks) and folders beyond the third
    // are ignored.
    void addFolder(std::string folder);
    // Finds the trigger files of the folders (each folder's in name order,
    // regular files only); answers how many.
    size_t scan();
    // Keeps the found triggers that can be opened for reading; answers how many.
    size_t load();
    bool pending() const;
    std::vector<std::string> triggers() const;

private:
    RecursiveLock& lock_;
    std::vector<std::string> folders_;
    std::vector<std::string> found_;
    std::vector<std::string> loaded_;
};

}  // namespace korvel::platform
