/*
 * Watches a path and tells the main window when a card comes or goes. Other threads steer the
 * watching thread through bits in signals_ and an eventfd that wakes it; waitForSignal turns those
 * bits, time-outs and inotify events into one result. In the rounds mode the thread polls the path
 * until the card is settled or the round runs out, then suspends itself and sleeps until a resume
 * or a folder change starts a new round. In the wait-once mode it polls until the path has been
 * found often enough, reports that and ends.
 */
#include "platform/SysWatch.h"

#include "platform/NativeThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace korvel::platform {

namespace {

// What happens to a folder or to the entries of its parent when a card
// goes or comes: unmounted, deleted, renamed away or back.
constexpr uint32_t kFolderChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// Undoes the backslash that setWatchedPath puts in front, which the file system calls must not
// see.
std::string withoutLeadingBackslash(const std::string& path) {
    return !path.empty() && path[0] == '\\' ? path.substr(1) : path;
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty text. "/" gives
// itself, so a loop that climbs with this needs its own bound.
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return slash == 0 ? "/" : std::string();
    }
    return path.substr(0, slash);
}

}  // namespace

SysWatch::SysWatch(MessageSink* mainWindow, const std::atomic<bool>& cardPresent)
    : mainWindow_(mainWindow), cardPresent_(cardPresent), powerState_([] { return kPowerStateOn; }) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    notifyFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
}

SysWatch::~SysWatch() {
    stopThread();
    for (int fd : {wakeFd_, notifyFd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool SysWatch::setWatchedPath(const std::string& path) {
    std::string watched = !path.empty() && path[0] == '\\' ? path : "\\" + path;
    // The added backslash counts towards the limit. A path that is too long leaves the former one
    // in place.
    if (watched.size() > kMaxPath) {
        return false;
    }
    watchedPath_ = std::move(watched);
    return true;
}

void SysWatch::setIntervals(uint32_t pollMs, uint32_t onceMs) {
    pollMs_ = pollMs;
    onceMs_ = onceMs;
}

bool SysWatch::pathFound(const std::string& path) {
    struct stat info {};
    const std::string plain = withoutLeadingBackslash(path);
    return !plain.empty() && stat(plain.c_str(), &info) == 0;
}

bool SysWatch::createThread() {
    std::lock_guard<std::mutex> guard(threadMutex_);
    if (!thread_.joinable()) {
        // Cleared so that a signal left from an earlier run, such as a stop, does not reach the
        // new thread. A thread that ended by itself stays joinable, so a new one starts only after
        // stopThread.
        signals_ = 0;
        thread_ = std::thread([this] { run(); });
    }
    return thread_.joinable();
}

void SysWatch::raise(uint32_t signal) {
    // The bit is set before the wake-up is written, so the woken thread finds it.
    signals_.fetch_or(signal);
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }
}

void SysWatch::resume() {
    if (suspended_) {
        raise(kResume);
    }
}

void SysWatch::suspend() {
    raise(kSuspend);
}

void SysWatch::stopThread() {
    std::lock_guard<std::mutex> guard(threadMutex_);
    if (!thread_.joinable()) {
        return;
    }
    raise(kStop);
    // Every wait of the thread ends on the wake-up, and a poll is one stat,
    // so the join is short.
    thread_.join();
}

bool SysWatch::deviceOn() const {
    return (powerState_() & (kPowerStateOn | kPowerStateIdle)) != 0;
}

void SysWatch::post(uint32_t message, uintptr_t wParam) const {
    if (mainWindow_ != nullptr) {
        mainWindow_->postMessage(message, wParam, 0);
    }
}

void SysWatch::onSuspendSignal() {
    pollCount_ = 0;
    presentCount_ = 0;
    suspended_ = true;
}

void SysWatch::onResumeSignal() {
    pollCount_ = 0;
    presentCount_ = 0;
    suspended_ = false;
}

// Runs one poll of a round. Hits add up in presentCount_ and a miss does not reset it; reaching
// kPresentPolls ends the round, with an insertion message only if the card was not already known
// as present. Misses report the removal at kRemovalPoll and the remaining progress, until
// kRoundPolls ends the round with a time-out message.
void SysWatch::poll() {
    if (!deviceOn()) {
        return;
    }
    ++pollCount_;
    if (pathFound(watchedPath_)) {
        ++presentCount_;
        if (presentCount_ >= kPresentPolls) {
            if (!cardPresent_ && presentCount_ == kPresentPolls) {
                post(kCardStateMessage, kCardInserted);
            }
            suspended_ = true;
        }
        return;
    }
    if (pollCount_ < kRoundPolls) {
        if (pollCount_ == kRemovalPoll && cardPresent_) {
            post(kCardStateMessage, kCardRemoved);
        }
        // Falls from near 100 to 0: at poll kRoundPolls - 1 the quotient is exactly 100.
        post(kCardWaitProgressMessage, uintptr_t(std::max(0, 100 - pollCount_ * 100 / (kRoundPolls - 1))));
        return;
    }
    post(kCardWaitProgressMessage, 0);
    post(kCardWaitTimeoutMessage, 0);
    suspended_ = true;
}

bool SysWatch::waitOnceStep() {
    if (pathFound(watchedPath_)) {
        ++presentCount_;
    }
    // The path is looked up again, so the count alone is not enough: it must also exist at this
    // moment.
    if (pathFound(watchedPath_) && presentCount_ > kOnceSuccesses) {
        post(kCardStateMessage, kCardInserted);
        return true;
    }
    return false;
}

void SysWatch::run() {
    setCurrentThreadName("SysWatch");
    if (mode_ == Mode::WaitOnce) {
        runWaitOnce();
    } else {
        runRounds();
    }
}

void SysWatch::runWaitOnce() {
    presentCount_ = 0;
    // Starts with no signal taken, so the first check comes after a full interval.
    for (uint32_t taken = 0; (taken & kStop) == 0; taken = waitForSignal(int(onceMs_))) {
        if ((taken & kTimeout) != 0 && waitOnceStep()) {
            return;
        }
    }
}

void SysWatch::runRounds() {
    for (;;) {
        // While suspended there is no time limit: the wait ends on a signal or a folder change.
        const uint32_t taken = waitForSignal(suspended_ ? -1 : int(pollMs_));
        if ((taken & kStop) != 0) {
            return;
        }
        if ((taken & kSuspend) != 0) {
            onSuspendSignal();
        } else if ((taken & kResume) != 0) {
            onResumeSignal();
        } else if ((taken & kTimeout) != 0 && !suspended_) {
            poll();
        }
    }
}

void SysWatch::watchFolders() {
    if (notifyFd_ < 0) {
        return;
    }
    // The watches are laid anew on every wait: a folder renamed away takes
    // its watch with it, and one that came back needs a new one.
    close(notifyFd_);
    notifyFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    std::string folder = withoutLeadingBackslash(watchedPath_);
    // Watches the path and up to two levels above it: for "/m/c/x" these are "/m/c/x", "/m/c" and
    // "/m". A missing folder simply gets no watch, and the one on its parent reports when it is
    // created.
    for (int level = 0; level < 3 && !folder.empty(); ++level, folder = parentOf(folder)) {
        inotify_add_watch(notifyFd_, folder.c_str(), kFolderChanges);
    }
}

uint32_t SysWatch::waitForSignal(int ms) {
    const bool watching = suspended_ && mode_ == Mode::Rounds && notifyFd_ >= 0;
    if (watching) {
        watchFolders();
    }
    // Filled after watchFolders, which replaces notifyFd_.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {notifyFd_, POLLIN, 0}};
    // Signals that are already pending skip the wait.
    uint32_t taken = signals_.exchange(0);
    if (taken == 0) {
        const int ready = ::poll(fds, watching ? 2 : 1, ms);
        if (ready == 0) {
            taken |= kTimeout;
        } else if (ready > 0 && watching && (fds[1].revents & POLLIN) != 0) {
            char events[4096];
            // Empties the queue so that one burst of changes counts as a single resume; the
            // descriptor is non-blocking, so the loop ends when nothing is left.
            while (read(notifyFd_, events, sizeof events) > 0) {}
            taken |= kResume;
        }
    }
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t drained = read(wakeFd_, &value, sizeof value);
    // Picks up signals raised during the wait. One raised after the drain above leaves wakeFd_
    // readable, so the next wait may end early with nothing taken, which the callers ignore.
    taken |= signals_.exchange(0);
    // A stop wins over everything taken with it, a suspend over a resume.
    if ((taken & kStop) != 0) {
        return kStop;
    }
    return (taken & kSuspend) != 0 ? kSuspend : taken;
}

}  // namespace korvel::platform
