// Folder questions and chores: existence, sizes, free space, copy, move,
// delete, recursive listings by pattern, the choice of a storage card and
// the write test. Cheap to make; create one wherever a folder question arises.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Receives the entries of FileSystemFolders::walk.
class FolderVisitor {
public:
    virtual ~FolderVisitor() = default;
    // Asked before the first entry and after every entry; false ends the walk.
    virtual bool goOn() = 0;
    // One entry: its full path, its size (0 for folders); false ends the walk.
    virtual bool visit(const std::string& path, uint64_t size, bool isFolder) = 0;
};

// The folder operations; deleteMatching is built on the others.
class FolderOperations {
public:
    virtual ~FolderOperations() = default;
    // Copies, replacing an existing target.
    virtual bool copyFile(std::string_view source, std::string_view target) = 0;
    // Moves or renames; an existing target is kept and the move fails.
    virtual bool moveFile(std::string_view source, std::string_view target) = 0;
    virtual bool deleteFile(std::string_view path) = 0;
    // Creates one folder whose parent exists.
    virtual bool createFolder(std::string_view path) = 0;
    virtual bool pathExists(std::string_view path) = 0;
    // Lists the files matching `pattern` in the folder and, recursively, in
    // its subfolders whose names do not begin with "."; the names are paths
    // relative to the folder, the folder's own first, each folder in name
    // order. The number of names; reading starts at the first.
    virtual size_t listFolder(std::string_view folder, std::string_view pattern) = 0;
    // The next name of the listing; false after the last.
    virtual bool nextName(std::string& target) = 0;
    virtual void reset() = 0;
    // Hands the subfolders of `folder`, then its files matching each of the
    // patterns in turn, to the visitor.
    virtual void walk(std::string_view folder, const std::vector<std::string>& patterns, FolderVisitor& visitor) = 0;
    // Size of a file; 0 when it does not exist.
    virtual uint64_t fileSize(std::string_view path) = 0;
    // Bytes free for the program on the volume of `path`; 4294967295 when unknown.
    virtual uint64_t freeSpace(std::string_view path) = 0;
    // Bytes in use on the volume of `path`; 0 when unknown.
    virtual uint64_t usedSpace(std::string_view path) = 0;
    // Deletes every file that listFolder finds; nothing when an argument is empty.
    virtual void deleteMatching(std::string_view folder, std::string_view pattern);
    // The writable storage card with the most free space, when it has at
    // least `minimumFree` bytes.
    virtual bool findStorageCard(std::string& target, uint64_t minimumFree);
    // Whether a file can be created in the folder.
    virtual bool writeTest(std::string_view folder);
};

class FileSystemFolders : public FolderOperations {
public:
    bool copyFile(std::string_view source, std::string_view target) override;
    bool moveFile(std::string_view source, std::string_view target) override;
    bool deleteFile(std::string_view path) override;
    bool createFolder(std::string_view path) override;
    bool pathExists(std::string_view path) override;
    size_t listFolder(std::string_view folder, std::string_view pattern) override;
    bool nextName(std::string& target) override;
    void reset() override;
    void walk(std::string_view folder, const std::vector<std::string>& patterns, FolderVisitor& visitor) override;
    uint64_t fileSize(std::string_view path) override;
    uint64_t freeSpace(std::string_view path) override;
    uint64_t usedSpace(std::string_view path) override;
    bool findStorageCard(std::string& target, uint64_t minimumFree) override;
    bool writeTest(std::string_view folder) override;

    const std::vector<std::string>& names() const { return names_; }

private:
    std::string folder_;
    std::vector<std::string> names_;
    size_t readPosition_ = 0;
};

// Whether a file or folder exists; a doubled leading separator and one
// trailing separator do not matter.
bool pathExists(std::string_view path);

// Name of the file that the write test creates and deletes again.
inline constexpr const char* kWriteTestFileName = "Korvel_testw";

}  // namespace korvel
