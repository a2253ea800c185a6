#include "navigation/positioning/NmeaFilePlayer.h"

#include <fstream>
#include <iterator>

namespace korvel {

NmeaFilePlayer::NmeaFilePlayer(GpsFix* fix) : GpsNmea(fix) {
    setEnabled(true);
}

NmeaFilePlayer::~NmeaFilePlayer() {
    Thread::stop();
}

bool NmeaFilePlayer::openRecording(const std::string& path, std::string& reason) {
    std::lock_guard guard(recordingLock_);
    playing_ = false;
    recording_.clear();
    position_ = 0;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        reason = "cannot read " + path;
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxRecordingBytes) {
        reason = path + " is larger than an NMEA recording can be";
        return false;
    }
    in.seekg(0);
    recording_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The receiver ends a sentence at its line end; the last line may lack one.
    if (!recording_.empty() && recording_.back() != '\n') {
        recording_ += '\n';
    }
    playing_ = true;
    return true;
}

bool NmeaFilePlayer::isRmcSentence(std::string_view line) {
    return line.size() > 7 && line[0] == '$' && line.substr(3, 4) == "RMC,";
}

bool NmeaFilePlayer::playNext() {
    std::lock_guard guard(recordingLock_);
    while (playing_ && position_ < recording_.size()) {
        size_t end = recording_.find('\n', position_);
        end = end == std::string::npos ? recording_.size() : end + 1;
        const std::string_view line(recording_.data() + position_, end - position_);
        position_ = end;
        receiver_.feed(line);
        // The receiver publishes on RMC: a second of the recording ends there.
        if (isRmcSentence(line)) {
            return true;
        }
    }
    if (playing_) {
        playing_ = false;
        receiver_.clearSentence();
        receiver_.markReceiverLost();
        fix().update();
    }
    return false;
}

void NmeaFilePlayer::setSpeed(uint32_t times) {
    if (times >= 1 && times <= kMaxSpeed) readingIntervalMs_ = kReadingIntervalMs / times;
}

void NmeaFilePlayer::run() {
    while (!stopRequested()) {
        sleepUnlessStopped(playNext() ? readingIntervalMs_.load() : kIdleIntervalMs);
    }
}

}  // namespace korvel
