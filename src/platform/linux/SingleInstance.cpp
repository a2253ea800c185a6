/*
 * Decides at start whether this process becomes the running instance, by trying a file lock in
 * rounds and calling bringToFront after each round in which the lock is taken. The descriptor is
 * kept in fd_ for the object's life, because closing it releases the lock.
 */
#include "platform/linux/SingleInstance.h"

#include "platform/linux/ShellSocket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace korvel::platform {

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

SingleInstance::Outcome SingleInstance::acquire(const std::string& runFolder, const std::function<bool()>& bringToFront,
                                                std::string& error) {
    if (fd_ >= 0) {
        return Outcome::Acquired;
    }
    if (!makePrivateFolder(runFolder, error)) {
        return Outcome::Failed;
    }
    const std::string path = runFolder + "/" + kInstanceLockName;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    for (int round = 0; round < kRounds; ++round) {
        // Retried every round, so a start also succeeds when the other instance ends in the
        // meantime. With 25 rounds and 100 ms pauses this takes about 2.5 seconds, plus the time
        // spent in bringToFront.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return Outcome::Acquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            close(fd);
            return Outcome::Failed;
        }
        if (bringToFront()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRoundPauseMs));
    }
    close(fd);
    return Outcome::HandedOver;
}

}  // namespace korvel::platform
