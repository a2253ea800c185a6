#include "core/io/WritableFile.h"

#include "core/io/CardFile.h"
#include "core/io/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace korvel {

WritableFile::~WritableFile() {
    close();
}

bool WritableFile::open(std::string_view path, int create, int shareRead) {
    close();
    const std::string platformPath = toPlatformPath(path);
    if (platformPath.empty()) {
        return false;
    }
    // A symbolic link is never written through: a link a card ships where
    // a download or a log lands would make it overwrite the file it names.
    // Nor is a named pipe or a device: the open does not wait for a reader
    // (a pipe without one fails at once) and only a regular file is kept.
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    if (shareRead == 1 || create == 1) {
        flags |= O_CREAT | O_TRUNC;
    } else if (create != 0) {
        return false;
    }
    // Reading by others is always possible on Linux; the flag only selects
    // the creation mode above.
    const int handle = ::open(platformPath.c_str(), flags, 0644);
    if (uint64_t size = 0; handle >= 0 && !regularFileRefusal(handle, size).empty()) {
        ::close(handle);
        return false;
    }
    handle_ = handle;
    return handle_ >= 0;
}

int64_t WritableFile::write(const void* data, size_t count) {
    return handle_ < 0 ? -1 : writeFully(handle_, data, count);
}

bool WritableFile::writeString(std::string_view text) {
    std::string bytes(text);
    bytes.push_back('\0');
    return write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

bool WritableFile::flush() {
    return handle_ >= 0 && ::fdatasync(handle_) == 0;
}

int64_t WritableFile::tell() {
    return handle_ < 0 ? -1 : ::lseek(handle_, 0, SEEK_CUR);
}

int64_t WritableFile::seekEnd() {
    return handle_ < 0 ? -1 : ::lseek(handle_, 0, SEEK_END);
}

int64_t WritableFile::rewind() {
    return handle_ < 0 ? -1 : ::lseek(handle_, 0, SEEK_SET);
}

void WritableFile::close() {
    if (handle_ >= 0) {
        flush();
        ::close(handle_);
        handle_ = -1;
    }
}

}  // namespace korvel
