/*
 * Plays an NMEA recording through the receiver as if it came from a live port. run() calls
 * playNext(), which takes whole lines from pending_, refills it through readMore() and returns
 * after each RMC sentence; run() then waits for the follower, the pause and any hold.
 * recordingLock_ keeps openRecording() from swapping the descriptor while a line is being read.
 */
#include "navigation/positioning/NmeaFilePlayer.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

NmeaFilePlayer::NmeaFilePlayer(GpsFix* fix) : GpsNmea(fix) {
    setEnabled(true);
}

NmeaFilePlayer::~NmeaFilePlayer() {
    // The thread uses this class's members, so it must stop before they go; the base destructor
    // would stop it too late.
    Thread::stop();
    closeRecording();
}

bool NmeaFilePlayer::openRecording(const std::string& path, std::string& reason) {
    std::lock_guard guard(recordingLock_);
    playing_ = false;
    closeRecording();
    // Non-blocking, so that a pipe without a writer yet opens at once.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    // A folder can be opened for reading, so only its status tells it apart.
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        if (descriptor >= 0) ::close(descriptor);
        reason = "cannot read " + path;
        return false;
    }
    descriptor_ = descriptor;
    played_ = 0;
    playing_ = true;
    return true;
}

void NmeaFilePlayer::closeRecording() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    // Keeps a half-read line from being joined to the next recording.
    pending_.clear();
}

bool NmeaFilePlayer::readMore() {
    char buffer[4096];
    while (!stopRequested()) {
        pollfd wanted{descriptor_, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, kReadWaitMs);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
        if (got > 0) {
            pending_.append(buffer, size_t(got));
            return true;
        }
        // Zero bytes mean the end of the stream; an empty pipe or an interrupted call is tried
        // again.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    }
    return false;
}

bool NmeaFilePlayer::isRmcSentence(std::string_view line) {
    // The length check comes first, as substr throws when it starts beyond the end of a shorter
    // line.
    return line.size() > 7 && line[0] == '$' && line.substr(3, 4) == "RMC,";
}

bool NmeaFilePlayer::playNext() {
    std::lock_guard guard(recordingLock_);
    while (playing_) {
        size_t end = pending_.find('\n');
        if (end == std::string::npos) {
            if (pending_.size() > kMaxLineBytes) break;
            if (readMore()) continue;
            // The last line may lack its line end; the receiver needs one.
            if (pending_.empty()) break;
            pending_ += '\n';
            end = pending_.size() - 1;
        }
        const std::string line = pending_.substr(0, end + 1);
        pending_.erase(0, end + 1);
        receiver_.feed(line);
        // The receiver publishes on RMC: a second of the recording ends there.
        if (isRmcSentence(line)) {
            ++played_;
            return true;
        }
    }
    // Still set only when the loop broke off at the end, so the loss is published once and not at
    // each idle call.
    if (playing_) {
        playing_ = false;
        closeRecording();
        receiver_.clearSentence();
        receiver_.markReceiverLost();
        // What follows the recording runs on the wall clock again.
        fix().setPace(1);
        fix().update();
    }
    return false;
}

void NmeaFilePlayer::setSpeed(uint32_t times) {
    if (times < 1 || times > kMaxSpeed) return;
    // A speed of 50 gives a pause of 20 ms, and 3 gives 333 ms.
    readingIntervalMs_ = kReadingIntervalMs / times;
    fix().setPace(times);
}

void NmeaFilePlayer::run() {
    while (!stopRequested()) {
        if (!playNext()) {
            sleepUnlessStopped(kIdleIntervalMs);
            continue;
        }
        handOverThenPause(readingIntervalMs_);
        const bool fast = readingIntervalMs_ < kReadingIntervalMs;
        // Both limits are read again at each look, so raising stopAfter_ or opening another
        // recording, which sets played_ to 0, lets the drive go on.
        while (((fast && hold_ && hold_()) || played_ >= stopAfter_) && !stopRequested()) {
            sleepUnlessStopped(kHoldLookMs);
        }
    }
}

}  // namespace korvel
