/*
 * Converts paths and repeats read and write until the wanted count is reached, because a single
 * system call may transfer less.
 */
#include "core/io/FileIo.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace korvel {

std::string toPlatformPath(std::string_view path) {
    // PATH_MAX includes the closing zero, hence >=. A zero byte inside would cut the path short at
    // c_str() and name another file.
    if (path.empty() || path.size() >= PATH_MAX || path.find('\0') != std::string_view::npos) {
        return {};
    }
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

ssize_t readFully(int handle, void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // An error discards the count of bytes already read, unlike in writeFully.
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t writeFully(int handle, const void* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, static_cast<const char*>(data) + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // If 6 of 10 bytes went out before the error, the result is 6, so callers must compare
            // it with count.
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace korvel
