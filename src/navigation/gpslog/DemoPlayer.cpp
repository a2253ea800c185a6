/*
 * Plays a script of timed events on its own thread and posts them to the application. A play call
 * loads the source and sets the state to ready before it starts the thread; run() then reads an
 * event, sleeps its delay and dispatches it until the script ends, an event cannot be read or a
 * stop is asked. Text and map scripts differ only in how the next event is read, and both advance
 * one byte position that is checked against the length. The script fields have no lock: they pass
 * between threads through the state, which returns to idle only after they are cleared.
 */
#include "navigation/gpslog/DemoPlayer.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "core/events/AppEvents.h"
#include "core/events/DemoCommand.h"
#include "datafile/MapReader.h"
#include "mapdata/MapFile.h"

namespace korvel {
namespace {

constexpr size_t kReadChunk = 2048;
constexpr size_t kLongestLine = 255;
constexpr size_t kLongestNumber = 14;
// Sleeps are cut into slices of this length, so a stop request is noticed within about 25 ms even
// during a long delay.
constexpr uint32_t kSleepSliceMs = 25;
// With the slice above this gives 30 * 25 = 750 ms.
constexpr int kStopWaits = 30;
constexpr int32_t kEndType = -11;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// A number as "%014d" reads it: leading blanks, then at most 14 characters
// of sign and digits; it must fit 32 bits.
bool parseNumber(std::string_view text, size_t& at, int32_t& out) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    const size_t start = at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // Fourteen digits fit easily in 64 bits, so the range test can wait until the end. A fifteenth
    // character is left unread, and parseLine then rejects the line because it finds no separator
    // there.
    int64_t value = 0;
    const size_t firstDigit = at;
    while (at < text.size() && at - start < kLongestNumber && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == firstDigit) {
        return false;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// Adds in 64 bits, because a script value near the 32-bit limit plus the origin would overflow.
int32_t saturatedSum(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A coordinate held to a screen side of `size` pixels.
int32_t onScreen(int32_t value, int32_t size) {
    return std::clamp(value, 0, std::max(size - 1, 0));
}

}  // namespace

DemoPlayer::DemoPlayer(std::string dataFolder, AppEventPoster* poster, DemoScreens* screens)
    : Thread("DemoPlayer", kStackSize, kPriorityCode),
      dataFolder_(std::move(dataFolder)),
      poster_(poster),
      screens_(screens) {}

DemoPlayer::~DemoPlayer() {
    // Set before Thread::stop(), so that a sleeping or polling run() leaves its loop.
    stopAsked_ = true;
    Thread::stop();
}

// For example "500,3,10,20//tap" gives delay 500, type 3 and values 10 and 20; the text after "//"
// is ignored. Blanks may precede a number but not follow it, so "5 ,1" fails. `event` is written
// only when the whole line is valid.
bool DemoPlayer::parseLine(std::string_view line, DemoEvent& event) {
    int32_t values[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (!parseNumber(line, at, values[i])) {
            return false;
        }
        const std::string_view separator = i < 3 ? "," : "//";
        if (line.substr(at, separator.size()) != separator) {
            return false;
        }
        at += separator.size();
    }
    // The delay becomes unsigned below, where a negative one would turn into a wait of weeks.
    if (values[0] < 0) {
        return false;
    }
    event = {static_cast<uint32_t>(values[0]), values[1], values[2], values[3]};
    return true;
}

// Leaves the stop flag and the state alone; the callers set those themselves, in the order the
// thread needs.
void DemoPlayer::clearScript() {
    file_.reset();
    section_.clear();
    fromMap_ = false;
    lines_.clear();
    readPosition_ = 0;
    fileEnded_ = false;
    length_ = 0;
    position_ = 0;
}

bool DemoPlayer::playFile(const std::string& name) {
    if (state_ != kIdle || name.find('/') != std::string::npos || name == "..") {
        return false;
    }
    clearScript();
    auto file = std::make_unique<File>();
    if (!file->open(dataFolder_ + "/" + name)) {
        return false;
    }
    length_ = static_cast<uint32_t>(std::min<uint64_t>(file->size(), std::numeric_limits<uint32_t>::max()));
    file_ = std::move(file);
    stopAsked_ = false;
    // run() returns at once unless the state is ready, so this and the fields above must be set
    // before start().
    state_ = kReady;
    start();
    return true;
}

bool DemoPlayer::playMapTrack(const MapFile& map) {
    if (state_ != kIdle || !demoMode_) {
        return false;
    }
    clearScript();
    uint32_t length = 0;
    File stream;
    if (map.findSection(kDemoSection, &length) == 0 || length == 0 || !map.openSectionStream(kDemoSection, stream)) {
        return false;
    }
    // The whole section is copied into memory, so playback does not need the map or the stream
    // after this call.
    section_.resize(length);
    if (stream.read(section_.data(), length) != static_cast<int64_t>(length)) {
        section_.clear();
        return false;
    }
    fromMap_ = true;
    length_ = length;
    stopAsked_ = false;
    state_ = kReady;
    start();
    return true;
}

// False covers both a player that ended during the wait and one still running; state() tells them
// apart. Only the flag is set here, and the player's thread changes the state.
bool DemoPlayer::stopPlaying() {
    if (state_ == kIdle) {
        return true;
    }
    stopAsked_ = true;
    for (int i = 0; i < kStopWaits && state_ != kIdle; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSleepSliceMs));
    }
    return false;
}

// Yields the next non-empty line, reading the file in chunks and keeping an unfinished line for
// the next one. A malformed or overlong line returns false, which ends the whole script instead of
// skipping that line.
bool DemoPlayer::nextTextEvent(DemoEvent& event) {
    for (;;) {
        while (readPosition_ < lines_.size() && isLineEnd(lines_[readPosition_])) {
            ++readPosition_;
            // Line ends count too, as position_ is compared with the file size. After "5,1,2,3//"
            // and a newline it is 9 of 10, so run() asks once more; the newline is skipped,
            // nothing is left and the script ends.
            ++position_;
        }
        const size_t end = lines_.find_first_of("\r\n", readPosition_);
        const size_t waiting = lines_.size() - readPosition_;
        // Reads on only while the line may still be within the limit. Erasing the consumed text
        // shifts the offsets, so the loop starts over and searches again.
        if (end == std::string::npos && !fileEnded_ && waiting <= kLongestLine) {
            lines_.erase(0, readPosition_);
            readPosition_ = 0;
            char chunk[kReadChunk];
            const int64_t got = file_->read(chunk, sizeof chunk);
            if (got <= 0) {
                fileEnded_ = true;
            } else {
                lines_.append(chunk, static_cast<size_t>(got));
            }
            continue;
        }
        const size_t lineLength = (end == std::string::npos ? lines_.size() : end) - readPosition_;
        if (lineLength == 0 || lineLength > kLongestLine) {
            return false;
        }
        if (!parseLine(std::string_view(lines_).substr(readPosition_, lineLength), event)) {
            return false;
        }
        readPosition_ += lineLength;
        position_ += static_cast<uint32_t>(lineLength);
        return true;
    }
}

// A new reader is set to position_ for each event, and the position moves on only after all four
// values were read, in this order.
bool DemoPlayer::nextMapEvent(DemoEvent& event) {
    MapReader reader;
    reader.initOnMemory(section_.data(), section_.size());
    reader.seek(position_);
    event.delay = reader.readMbUint32();
    event.type = reader.readMbInt32();
    event.first = reader.readMbInt32();
    event.second = reader.readMbInt32();
    if (reader.failed()) {
        return false;
    }
    position_ = reader.tell();
    return true;
}

bool DemoPlayer::nextEvent(DemoEvent& event) {
    return fromMap_ ? nextMapEvent(event) : file_ != nullptr && nextTextEvent(event);
}

bool DemoPlayer::sleepUnlessStopped(uint32_t milliseconds) {
    while (milliseconds > 0 && !stopAsked_) {
        const uint32_t slice = std::min(milliseconds, kSleepSliceMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        milliseconds -= slice;
    }
    return !stopAsked_;
}

template <typename Record>
void DemoPlayer::post(int code, const Record& record) {
    if (poster_ == nullptr) {
        return;
    }
    auto copy = std::make_unique<Record>(record);
    // A nonzero result means that the receiver now owns the record; otherwise `copy` frees it and
    // it is not counted. release() does not touch the record, which may already be deleted by
    // then.
    if (poster_->notify(code, reinterpret_cast<intptr_t>(copy.get())) != 0) {
        copy.release();  // the receiver frees it
        ++eventsPosted_;
    }
}

// The events are handled on another thread, so the screen read after
// posting them may still be the one before: a wait for a dialog would pass
// on the screen a tap is about to close, and a tap would count from it.
void DemoPlayer::waitUntilTaken() {
    if (screens_ == nullptr) {
        return;
    }
    // The signed difference keeps the comparison right when the counters wrap: 2 taken against
    // 0xFFFFFFFE posted gives 4, which counts as taken.
    const auto taken = [this] { return static_cast<int32_t>(screens_->eventsTaken() - eventsPosted_) >= 0; };
    for (uint32_t waited = 0; !taken() && waited < kTakenBoundMs && sleepUnlessStopped(kTakenPollMs);
         waited += kTakenPollMs) {}
}

// An id of 0 waits only for the posted events. For another id there is no time limit: the script
// stands still until that dialog is on top or a stop is asked.
void DemoPlayer::waitForDialog(int32_t id) {
    waitUntilTaken();
    while (id != 0 && screens_ != nullptr && screens_->topDialogId() != id && sleepUnlessStopped(kDialogPollMs)) {}
}

// Demo commands are tested first, so they take precedence over the plain types. A type that
// matches no branch is passed over, as is a pointer event without screens.
void DemoPlayer::dispatch(const DemoEvent& event) {
    if (isDemoCommand(event.type)) {
        post(kEventDemoCommand,
             DemoCommandRecord{event.type, static_cast<float>(event.first), static_cast<float>(event.second)});
    } else if (event.type == 0) {
        waitForDialog(event.first);
    } else if (event.type == 1 || event.type == 2) {
        post(kEventReplayKey, ReplayKeyRecord{event.type, event.first, event.second < 0 ? -1 : event.second});
    } else if (event.type >= 3 && event.type <= 5 && screens_ != nullptr) {
        waitUntilTaken();
        post(kEventReplayPointer, replayedPointer(event, screens_->pointerOrigin()));
    }
}

// Only the script's value is halved, not the origin: origin 400 and value -101 give -50 and so
// 350.
ReplayPointerRecord DemoPlayer::replayedPointer(const DemoEvent& event, const DemoScreens::Origin& origin) {
    const int32_t x = origin.halve ? event.first / 2 : event.first;
    const int32_t y = origin.halve ? event.second / 2 : event.second;
    return ReplayPointerRecord{event.type, onScreen(saturatedSum(origin.x, x), origin.width),
                               onScreen(saturatedSum(origin.y, y), origin.height)};
}

void DemoPlayer::run() {
    if (state_ != kReady || (!fromMap_ && file_ == nullptr)) {
        return;
    }
    state_ = kPlaying;
    // Starts level with the receiver's running count, so that waitUntilTaken measures only this
    // script's events.
    eventsPosted_ = screens_ != nullptr ? screens_->eventsTaken() : 0;
    for (;;) {
        DemoEvent event;
        if (stopAsked_) {
            state_ = kStopRequested;
            break;
        }
        // The end event is recognised before its delay is slept, so that delay has no effect; with
        // a first value of 1 or more it does not end the script.
        if (position_ >= length_ || !nextEvent(event) || (event.type == kEndType && event.first < 1)) {
            break;
        }
        if (!sleepUnlessStopped(event.delay)) {
            state_ = kStopRequested;
            break;
        }
        dispatch(event);
    }
    // The fields are emptied before the state turns idle, because from then on another play call
    // may fill them. The stop event comes last, after a natural end as well as a requested one, so
    // its receiver finds the script already released.
    clearScript();
    state_ = kIdle;
    if (poster_ != nullptr) {
        poster_->notify(kEventDemoStop, 0);
    }
}

}  // namespace korvel
