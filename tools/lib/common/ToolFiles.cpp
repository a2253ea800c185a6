/*
 * Checks, reads and writes whole files for the tools, and finds the Korvel folder and flag
 * pictures on disk. Both the path check and the reader use the same test of kind and size, so they
 * accept the same files. Failures return false with a message, which for file checks starts with
 * the path.
 */
#include "common/ToolFiles.h"

#include "core/io/AtomicFileWriter.h"
#include "core/io/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace korvel::tools {

namespace {

bool fail(std::string& error, const std::string& path, const std::string& why) {
    error = path + ": " + why;
    return false;
}

// Reads errno, so it must be called before any other call can overwrite the value.
std::string systemError() {
    return std::strerror(errno);
}

// Closes the handle on every path out of a function.
class Handle {
public:
    explicit Handle(int fd) : fd_(fd) {}
    ~Handle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time, perhaps after the system had given its
    // number to another file.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd() const { return fd_; }
    // Closes now; false when the system reports that the close failed.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The kind is tested before the size, because the size only tells the content length for a regular
// file. A file of exactly maxBytes passes.
bool checkStat(const struct stat& info, const std::string& path, uint64_t maxBytes, std::string& error) {
    if (S_ISDIR(info.st_mode)) return fail(error, path, "is a folder, not a source file");
    if (!S_ISREG(info.st_mode)) return fail(error, path, "is not a regular file");
    if (info.st_size == 0) return fail(error, path, "is empty");
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        return fail(
            error, path,
            "holds " + std::to_string(info.st_size) + " bytes; at most " + std::to_string(maxBytes) + " are accepted");
    }
    return true;
}

}  // namespace

bool checkSourceFile(const std::string& path, uint64_t maxBytes, uint64_t& size, std::string& error) {
    struct stat info {};
    // Describes the path at this moment only; readSourceFile therefore checks again on the file it
    // has opened.
    if (::stat(path.c_str(), &info) != 0) return fail(error, path, "cannot read: " + systemError());
    if (!checkStat(info, path, maxBytes, error)) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool readSourceFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& error) {
    Handle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) return fail(error, path, "cannot read: " + systemError());
    // Checked on the open file, so that what was checked is what is read.
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return fail(error, path, "cannot read: " + systemError());
    if (!checkStat(info, path, maxBytes, error)) return false;
    // Sized from the checked length, so the read stays within maxBytes even if the file grows
    // meanwhile.
    text.resize(static_cast<size_t>(info.st_size));
    const ssize_t got = readFully(file.fd(), text.data(), text.size());
    if (got < 0) return fail(error, path, "cannot read: " + systemError());
    // The file may have shrunk since the check; cutting to what was read drops the unused zero
    // bytes at the end.
    text.resize(static_cast<size_t>(got));
    return true;
}

bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& error) {
    return writeFileAtomically(path, std::string_view(static_cast<const char*>(data), size), error);
}

std::string cardFolder(const std::string& source) {
    std::error_code error;
    const std::filesystem::path korvel = std::filesystem::path(source) / "Korvel";
    // The error overload answers false instead of throwing when the path is missing or unreadable,
    // so such a path comes back as given and fails where it is used.
    return std::filesystem::is_directory(korvel, error) ? korvel.string() : source;
}

bool readFlagPictures(const std::string& folder, std::map<int, std::vector<uint8_t>>& pictures, std::string& error) {
    std::error_code listing;
    // Collected by number first, so the pictures are read in ascending size whatever order the
    // folder lists them in. "16.png" and "016.png" are the same size, and the one listed later
    // wins.
    std::map<int, std::string> paths;
    for (const auto& item : std::filesystem::directory_iterator(folder, listing)) {
        const std::string stem = item.path().stem().string();
        // At most four digits, so std::stoi can neither throw nor overflow: "64.png" is taken,
        // "a64.png" and "12345.png" are passed over.
        if (item.path().extension() == ".png" && !stem.empty() &&
            stem.find_first_not_of("0123456789") == std::string::npos && stem.size() < 5) {
            paths[std::stoi(stem)] = item.path().string();
        }
    }
    // A folder that cannot be opened gives an empty listing with the error set, and gets the same
    // message as one without pictures.
    if (listing || paths.empty()) {
        error = "no flag pictures <size>.png in " + folder;
        return false;
    }
    for (const auto& [size, path] : paths) {
        std::string bytes;
        // The text limit bounds each picture as well. When one fails, those read before it are
        // already in the map, so the caller must not use it after false.
        if (!readSourceFile(path, kMaxTextSourceBytes, bytes, error)) return false;
        pictures[size] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return true;
}

}  // namespace korvel::tools
