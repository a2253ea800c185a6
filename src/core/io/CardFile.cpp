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

CardFileText readCardFile(const std::string& path, size_t limit) {
    // Without O_NONBLOCK opening a named pipe waits for a writer.
    const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        return errno == ENOENT || errno == ENOTDIR ? CardFileText{} : refusedFile(path, std::strerror(errno));
    }
    struct stat info {};
    CardFileText file;
    if (::fstat(handle, &info) != 0) {
        file = refusedFile(path, std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        file = refusedFile(path, S_ISDIR(info.st_mode) ? "it is a folder" : "it is no regular file");
    } else if (uint64_t(info.st_size) > limit) {
        file = refusedFile(path, tooLarge(limit));
    } else {
        file = readOpenFile(handle, path, size_t(info.st_size), limit);
    }
    ::close(handle);
    return file;
}

}  // namespace korvel
