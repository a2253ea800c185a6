/*
 * Answers folder questions and does file chores with POSIX calls and std::filesystem. A listing is
 * a cursor kept in the object: listFolder fills the names, nextName steps through them and reset
 * drops them, so a second listFolder replaces the first. walk reads a single folder and leaves
 * that cursor alone. Both take their entries from readFolder, which sorts them. The choice of a
 * card combines freeSpace with writeTest, which creates a probe file and deletes it.
 */
#include "core/io/FolderOperations.h"

#include "core/io/FileIo.h"
#include "core/io/WritableFile.h"
#include "platform/DeviceLocations.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace korvel {
namespace {

// Returned in place of an error, so in comparisons an unknown volume counts as one with just under
// 4 GiB free.
constexpr uint64_t kUnknownFreeSpace = 4294967295u;

// For a folder the size stays 0, and walk passes it on like that.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    uint64_t size = 0;
};

// The entries of one folder in name order, without "." and "..". Links are
// followed to files but never into folders, so that no listing loops.
std::vector<FolderEntry> readFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat link {};
        struct stat target {};
        // lstat describes the entry itself and stat what it leads to; both are needed to recognise
        // a link to a folder. A link without a target, or an entry deleted since readdir, fails
        // here and is left out.
        if (lstat(path.c_str(), &link) != 0 || stat(path.c_str(), &target) != 0) {
            continue;
        }
        FolderEntry entry;
        entry.name = name;
        if (S_ISDIR(target.st_mode)) {
            if (S_ISLNK(link.st_mode)) {
                continue;
            }
            entry.isFolder = true;
        } else {
            entry.size = static_cast<uint64_t>(target.st_size);
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    // readdir promises no order. Names compare byte by byte, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

// Name patterns with "*" and "?", compared without case as the device's
// file system did; "*.*" matches every name, also one without a dot.
bool matchesPattern(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") {
        return true;
    }
    // Without FNM_PERIOD a leading dot is an ordinary character, so "*.txt" also finds ".a.txt".
    // Square brackets are special to fnmatch too: "a[12]" matches "a1".
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::string withoutTrailingSeparator(std::string path) {
    // The length check keeps the root "/" intact. Just one separator goes: "/a//" becomes "/a/".
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Two passes over the same entries put a folder's own files ahead of those in its subfolders.
// `relative` grows with the depth: file "b.txt" in subfolder "a" is stored as "a/b.txt". Dot
// folders are not entered, but dot files are listed.
void collect(const std::string& folder, const std::string& relative, const std::string& pattern,
             std::vector<std::string>& names) {
    const std::vector<FolderEntry> entries = readFolder(folder);
    for (const FolderEntry& entry : entries) {
        if (!entry.isFolder && matchesPattern(pattern, entry.name)) {
            names.push_back(relative + entry.name);
        }
    }
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder && entry.name.front() != '.') {
            collect(folder + "/" + entry.name, relative + entry.name + "/", pattern, names);
        }
    }
}

bool copyContents(const std::string& source, const std::string& target, bool replace) {
    std::error_code error;
    const auto option =
        replace ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
    // Without overwrite_existing, an existing target makes copy_file report an error, which
    // moveFile relies on. The error_code overload reports failures of the file system without
    // throwing.
    return std::filesystem::copy_file(source, target, option, error) && !error;
}

}  // namespace

bool pathExists(std::string_view path) {
    std::string p = toPlatformPath(path);
    // Drops one of two leading separators: "//card/maps/" is looked up as "/card/maps".
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
        p.erase(0, 1);
    }
    p = withoutTrailingSeparator(p);
    struct stat info {};
    return !p.empty() && stat(p.c_str(), &info) == 0;
}

// The listing is complete before the first deletion, so deleting cannot disturb it. It uses the
// object's own cursor, so an earlier listing is lost. Files in subfolders go too, the folders
// themselves stay, and a file that cannot be deleted does not stop the rest.
void FolderOperations::deleteMatching(std::string_view folder, std::string_view pattern) {
    if (folder.empty() || pattern.empty()) {
        return;
    }
    listFolder(folder, pattern);
    std::string name;
    while (nextName(name)) {
        std::string path(folder);
        path += '/';
        path += name;
        deleteFile(path);
    }
    reset();
}

// Default for implementations without storage cards: none is found and the target is left as it
// was.
bool FolderOperations::findStorageCard(std::string& /*target*/, uint64_t /*minimumFree*/) {
    return false;
}

bool FolderOperations::writeTest(std::string_view /*folder*/) {
    return false;
}

bool FileSystemFolders::copyFile(std::string_view source, std::string_view target) {
    const std::string from = toPlatformPath(source);
    const std::string to = toPlatformPath(target);
    return !from.empty() && !to.empty() && copyContents(from, to, true);
}

bool FileSystemFolders::moveFile(std::string_view source, std::string_view target) {
    const std::string from = toPlatformPath(source);
    const std::string to = toPlatformPath(target);
    if (from.empty() || to.empty()) {
        return false;
    }
    // RENAME_NOREPLACE makes the check for a target and the rename one step, so a target that
    // appears meanwhile is kept.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL && !pathExists(to)) {
        // The file system cannot refuse replacement itself.
        return std::rename(from.c_str(), to.c_str()) == 0;
    }
    if (errno == EXDEV) {
        // Another volume: copy, then remove the original.
        return copyContents(from, to, false) && ::unlink(from.c_str()) == 0;
    }
    return false;
}

bool FileSystemFolders::deleteFile(std::string_view path) {
    const std::string p = toPlatformPath(path);
    // unlink removes a link itself, not the file it names, and refuses folders.
    return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool FileSystemFolders::createFolder(std::string_view path) {
    const std::string p = toPlatformPath(path);
    // A folder that already exists also gives false, because mkdir fails on it.
    return !p.empty() && ::mkdir(p.c_str(), 0755) == 0;
}

bool FileSystemFolders::pathExists(std::string_view path) {
    return korvel::pathExists(path);
}

size_t FileSystemFolders::listFolder(std::string_view folder, std::string_view pattern) {
    // Cleared before the path is checked, so an unusable folder leaves an empty listing, not the
    // previous one.
    names_.clear();
    readPosition_ = 0;
    folder_ = withoutTrailingSeparator(toPlatformPath(folder));
    if (!folder_.empty()) {
        collect(folder_, "", std::string(pattern), names_);
    }
    return names_.size();
}

bool FileSystemFolders::nextName(std::string& target) {
    if (readPosition_ >= names_.size()) {
        return false;
    }
    target = names_[readPosition_++];
    return true;
}

void FileSystemFolders::reset() {
    folder_.clear();
    names_.clear();
    readPosition_ = 0;
}

// Handles one level; a visitor that wants the depth must call walk again for the folders it
// receives. The entries are read once, before the first visit, so later changes to the folder do
// not show. A file that matches two patterns is visited twice, once in each pass. Dot files are
// skipped here, unlike in listFolder.
void FileSystemFolders::walk(std::string_view folder, const std::vector<std::string>& patterns,
                             FolderVisitor& visitor) {
    const std::string base = withoutTrailingSeparator(toPlatformPath(folder));
    if (base.empty()) {
        return;
    }
    const std::vector<FolderEntry> entries = readFolder(base);
    // Pass 0 hands over the subfolders, pass k the files matching pattern k.
    for (size_t pass = 0; pass <= patterns.size(); ++pass) {
        if (!visitor.goOn()) {
            return;
        }
        for (const FolderEntry& entry : entries) {
            const bool wanted =
                pass == 0 ? entry.isFolder : !entry.isFolder && matchesPattern(patterns[pass - 1], entry.name);
            if (!wanted || entry.name.front() == '.') {
                continue;
            }
            // When visit returns false, goOn is not asked again.
            if (!visitor.visit(base + "/" + entry.name, entry.size, entry.isFolder) || !visitor.goOn()) {
                return;
            }
        }
    }
}

uint64_t FileSystemFolders::fileSize(std::string_view path) {
    const std::string p = toPlatformPath(path);
    struct stat info {};
    // Folders and devices also give 0, so 0 does not tell an empty file from a missing one.
    if (p.empty() || stat(p.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<uint64_t>(info.st_size);
}

uint64_t FileSystemFolders::freeSpace(std::string_view path) {
    const std::string p = toPlatformPath(path);
    struct statvfs volume {};
    if (p.empty() || statvfs(p.c_str(), &volume) != 0) {
        return kUnknownFreeSpace;
    }
    // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize: 1000
    // blocks of 4096 bytes give 4096000. The cast comes first so that the product is formed in 64
    // bits.
    return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}

uint64_t FileSystemFolders::usedSpace(std::string_view path) {
    const std::string p = toPlatformPath(path);
    struct statvfs volume {};
    if (p.empty() || statvfs(p.c_str(), &volume) != 0) {
        return 0;
    }
    // f_bfree includes the reserved blocks, so used and free space together can be less than the
    // volume.
    return static_cast<uint64_t>(volume.f_blocks - volume.f_bfree) * volume.f_frsize;
}

bool FileSystemFolders::findStorageCard(std::string& target, uint64_t minimumFree) {
    std::string best;
    uint64_t bestFree = 0;
    for (const std::string& card : platform::storageCards()) {
        const uint64_t free = freeSpace(card);
        // The cheap comparison comes first, so only a card that beats the best so far gets a probe
        // file. With 300, 800 and 500 bytes free, the first two are tested and the second wins. On
        // a tie the earlier card stays, and a card with 0 free is never taken.
        if (free > bestFree && writeTest(card)) {
            best = card;
            bestFree = free;
        }
    }
    if (best.empty() || bestFree < minimumFree) {
        target.clear();
        return false;
    }
    target = best;
    return true;
}

bool FileSystemFolders::writeTest(std::string_view folder) {
    const std::string path = std::string(folder) + "/" + kWriteTestFileName;
    WritableFile probe;
    // Mode 1 creates the file or empties an existing one of that name.
    if (!probe.open(path, 1, 0)) {
        return false;
    }
    // Only the opening decides the result; a failed deletion does not change it.
    probe.close();
    deleteFile(path);
    return true;
}

}  // namespace korvel
