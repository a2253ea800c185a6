/*
 * Runs other programs, each on a thread of its own that starts the program, waits for its end and
 * reports both to the main window. A lock file per program path keeps a second copy from starting
 * while the first runs. The child table, the count of running threads and the closing flag are
 * shared under one mutex, through which the stop calls and the destructor reach the children.
 */
#include "platform/ExternalProgramLauncher.h"

#include "platform/NativeThread.h"
#include "platform/ProcessSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>

namespace korvel::platform {

ExternalProgramLauncher::ExternalProgramLauncher(MessageSink* mainWindow, std::string runFolder)
    : mainWindow_(mainWindow), runFolder_(std::move(runFolder)) {}

ExternalProgramLauncher::~ExternalProgramLauncher() {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    signalChildren(SIGTERM);
    if (!ended_.wait_for(lock, std::chrono::milliseconds(kStopGraceMs), [this] { return running_ == 0; })) {
        signalChildren(SIGKILL);
    }
    std::vector<std::thread> threads = std::move(threads_);
    // The threads need the mutex to finish, so joining them while holding it would deadlock.
    lock.unlock();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

std::string ExternalProgramLauncher::lockPath(const std::string& path) const {
    char name[32];
    // Hashing turns a path with slashes and of any length into a fixed-length file name.
    std::snprintf(name, sizeof name, "ext-%016zx.lock", std::hash<std::string>{}(path));
    return runFolder_ + "/" + name;
}

void ExternalProgramLauncher::post(uintptr_t state) const {
    if (mainWindow_ != nullptr) {
        mainWindow_->postMessage(kExternalProgramMessage, state, 0);
    }
}

// The caller holds the mutex. An empty path selects all children.
void ExternalProgramLauncher::signalChildren(int signal, const std::string& path) {
    for (const auto& [child, program] : children_) {
        if (path.empty() || program == path) {
            kill(child, signal);
        }
    }
}

void ExternalProgramLauncher::launch(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (closing_) {
        post(kProgramEnded);
        return;
    }
    ++running_;
    threads_.emplace_back([this, path] { run(path); });
}

void ExternalProgramLauncher::stop() {
    std::lock_guard<std::mutex> guard(mutex_);
    signalChildren(SIGTERM);
}

void ExternalProgramLauncher::stop(const std::string& path) {
    // Passed on, an empty path would stop every program.
    if (path.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    signalChildren(SIGTERM, path);
}

void ExternalProgramLauncher::run(const std::string& path) {
    setCurrentThreadName("ExternalApp");
    struct stat info {};
    const int lock = path.empty() || stat(path.c_str(), &info) != 0
                         ? -1
                         : open(lockPath(path).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    pid_t child = -1;
    // Does not wait: if the lock is taken, also by another process, the launch just reports the
    // program as ended.
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Tested under the mutex, so no child starts after the destructor has sent its signals.
        child = closing_ ? -1 : spawnProgram(path, {}, false);
        if (child > 0) {
            children_.emplace(child, path);
        }
    }
    if (child > 0) {
        // Even a program that ends during this delay is reported as started first, then as ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartedAfterMs));
        post(kProgramStarted);
        // The child is forgotten before it is reaped, so a stop never
        // signals a process id the system gave to another process.
        siginfo_t ended{};
        // WNOWAIT leaves the ended child unreaped, which keeps its id reserved until waitpid
        // below.
        while (waitid(P_PID, id_t(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
        {
            std::lock_guard<std::mutex> guard(mutex_);
            children_.erase(child);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    post(kProgramEnded);
    if (lock >= 0) {
        close(lock);
    }
    std::lock_guard<std::mutex> guard(mutex_);
    --running_;
    ended_.notify_all();
}

}  // namespace korvel::platform
