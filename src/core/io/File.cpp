#include "core/io/File.h"

#include "core/io/CardFile.h"
#include "core/io/ErrorLog.h"
#include "core/io/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace korvel {
namespace {

constexpr int kReadRetries = 3;

}  // namespace

File::~File() {
    File::close();
}

bool File::openInFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return openRandom(path);
}

bool File::openEx(std::string_view path, uint64_t baseOffset, bool /*shareWrite*/) {
    // Linux has no share modes: others may always read and write.
    if (!openHandle(path, POSIX_FADV_RANDOM)) {
        return false;
    }
    baseOffset_ = baseOffset;
    return true;
}

bool File::openRandom(std::string_view path) {
    return openEx(path, 0, false);
}

bool File::isOpen() const {
    return handle_ >= 0;
}

bool File::open(std::string_view path) {
    return openHandle(path, POSIX_FADV_SEQUENTIAL);
}

bool File::openHandle(std::string_view path, int advice) {
    File::close();
    openError_.clear();
    const std::string platformPath = toPlatformPath(path);
    if (platformPath.empty()) {
        openError_ = "no file name";
        return false;
    }
    // Only a regular file is opened, and a named pipe or a device on the
    // card is refused without waiting for it.
    const CardFileHandle opened = openCardFile(platformPath);
    if (opened.status == CardFileHandle::Status::Missing) {
        openError_ = "it is missing";
        return false;
    }
    if (opened.status == CardFileHandle::Status::Refused) {
        // Said here for every reader (a font, a splash picture, an archive,
        // a map): a file that is there but cannot be read is named with why.
        openError_ = opened.reason;
        std::fprintf(stderr, "files: %s is not read: %s\n", platformPath.c_str(), openError_.c_str());
        return false;
    }
    posix_fadvise(opened.handle, 0, 0, advice);
    handle_ = opened.handle;
    return true;
}

int File::close() {
    size_ = 0;
    if (handle_ < 0) {
        return -1;
    }
    const int result = ::close(handle_);
    handle_ = -1;
    return result;
}

int64_t File::seek(int64_t offset, int origin) {
    if (handle_ < 0) {
        return -1;
    }
    int whence = SEEK_SET;
    switch (origin) {
        case 0:
            // Only absolute positions are counted from the base.
            offset += static_cast<int64_t>(baseOffset_);
            break;
        case 1:
            whence = SEEK_CUR;
            break;
        case 2:
            whence = SEEK_END;
            break;
        default:
            return -1;
    }
    return ::lseek(handle_, offset, whence);
}

int64_t File::seekTo(int64_t offset) {
    return seek(offset, 0);
}

int64_t File::read(void* buffer, size_t count) {
    if (handle_ < 0) {
        return -1;
    }
    ssize_t got = readFully(handle_, buffer, count);
    for (int retry = 1; got < 0 && retry <= kReadRetries; ++retry) {
        char message[1024];
        std::snprintf(message, sizeof message, "read (void* aBuffer , %zu) failed (retry %d)!\n", count, retry);
        logErrorLine(message);
        got = readFully(handle_, buffer, count);
    }
    return got;
}

int64_t File::skip(int64_t delta) {
    return seek(delta, 1);
}

int64_t File::tell() {
    return handle_ < 0 ? -1 : ::lseek(handle_, 0, SEEK_CUR);
}

int64_t File::seekEnd() {
    return seek(0, 2);
}

bool File::atEnd() {
    const int64_t position = tell();
    return position < 0 || static_cast<uint64_t>(position) >= size();
}

uint64_t File::size() {
    if (size_ == 0 && handle_ >= 0) {
        struct stat info {};
        if (fstat(handle_, &info) == 0 && info.st_size > 0) {
            size_ = static_cast<uint64_t>(info.st_size);
        }
    }
    return size_;
}

int64_t readFromFile(void* buffer, size_t count, File* file) {
    return file != nullptr ? file->read(buffer, count) : -1;
}

}  // namespace korvel
