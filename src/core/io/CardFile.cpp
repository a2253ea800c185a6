#include "core/io/CardFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/io/FileIo.h"

namespace korvel {

namespace {

CardFileText refusedFile(const std::string& path, const std::string& reason) {
    CardFileText file;
    file.status = CardFileText::Status::Refused;
    file.refusal = path + " is not read: " + reason;
    return file;
}

std::string tooLarge(size_t limit) {
    return "it is larger than " + std::to_string(limit) + " bytes";
}

// Reads the open regular file up to one byte past its measured size, so
// that one grown past the limit since it was measured is refused too. The
// buffer is the file's size, not the limit's: imagery tiles are read while
// the map draws.
CardFileText readOpenFile(int handle, const std::string& path, size_t measured, size_t limit) {
    CardFileText file;
    file.bytes.resize(std::min(measured, limit) + 1);
    const ssize_t got = readFully(handle, file.bytes.data(), file.bytes.size());
    if (got < 0) {
        return refusedFile(path, std::strerror(errno));
    }
    if (size_t(got) > limit) {
        return refusedFile(path, tooLarge(limit));
    }
    file.bytes.resize(size_t(got));
    file.status = CardFileText::Status::Read;
    return file;
}

}  // namespace

CardFileHandle openCardFile(const std::string& path) {
    CardFileHandle opened;
    // Without O_NONBLOCK opening a named pipe waits for a writer (and a
    // device's open may wait for its line); O_NOCTTY keeps a terminal from
    // becoming the program's.
    const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            opened.status = CardFileHandle::Status::Refused;
            opened.reason = std::strerror(errno);
        }
        return opened;
    }
    opened.reason = regularFileRefusal(handle, opened.size);
    if (!opened.reason.empty()) {
        ::close(handle);
        opened.status = CardFileHandle::Status::Refused;
        return opened;
    }
    opened.status = CardFileHandle::Status::Open;
    opened.handle = handle;
    return opened;
}

std::string regularFileRefusal(int handle, uint64_t& size) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? "it is a folder" : "it is no regular file";
    }
    // I/O on a regular file never waits for a peer anyway; the descriptor
    // is made plain again so that it behaves like any other.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return std::strerror(errno);
    }
    size = uint64_t(info.st_size);
    return {};
}

CardFileText readCardFile(const std::string& path, size_t limit) {
    const CardFileHandle opened = openCardFile(path);
    if (opened.status == CardFileHandle::Status::Missing) {
        return {};
    }
    if (opened.status == CardFileHandle::Status::Refused) {
        return refusedFile(path, opened.reason);
    }
    CardFileText file = opened.size > limit ? refusedFile(path, tooLarge(limit))
                                            : readOpenFile(opened.handle, path, size_t(opened.size), limit);
    ::close(opened.handle);
    return file;
}

}  // namespace korvel
