/*
 * Keeps one append-only log behind a process-wide handle whose sign is the whole state: negative
 * means closed. Opening, writing and closing hold the same mutex throughout, so entries of
 * different threads stay apart and no close can fall between the check of the handle and the
 * write.
 */
#include "core/io/ErrorLog.h"

#include "core/io/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace korvel {
namespace {

std::mutex logMutex;
int logHandle = -1;

}  // namespace

bool openErrorLog(std::string_view path) {
    std::lock_guard<std::mutex> hold(logMutex);
    const std::string platformPath = toPlatformPath(path);
    if (logHandle >= 0 || platformPath.empty()) {
        return false;
    }
    logHandle = ::open(platformPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return logHandle >= 0;
}

bool logErrorLine(std::string_view text) {
    std::lock_guard<std::mutex> hold(logMutex);
    if (logHandle < 0) {
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 100 print as 3 and 2000. Nothing is
    // zero-padded: minute 7 stays "7".
    std::snprintf(stamp, sizeof stamp, "(%d/%d/%d %d:%d:%d) ", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec);
    // Every entry is one line, whether or not its text brings the line end.
    std::string line = stamp + std::string(text);
    // The stamp keeps the line non-empty, so back() is valid even for an empty text.
    if (line.back() != '\n') line += '\n';
    const bool written = writeFully(logHandle, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return written && ::fdatasync(logHandle) == 0;
}

bool closeErrorLog() {
    std::lock_guard<std::mutex> hold(logMutex);
    if (logHandle < 0) {
        return false;
    }
    ::fdatasync(logHandle);
    const bool closed = ::close(logHandle) == 0;
    // Cleared even when close reports an error, so that openErrorLog can be called again.
    logHandle = -1;
    return closed;
}

}  // namespace korvel
