/*
 * Plays a queue of texts and archive entries on a thread of its own. Callers fill the queue while
 * the player is idle and call start(); run() works through the items, waits for the output to
 * finish and makes the player idle again. Buffers move from free_ to busy_ when taken, and back
 * when the output reports a block done. lock_ guards the queue, both lists and playing_. One
 * sample rate holds for a whole run and is forgotten at its end.
 */
#include "voice/SoundPlayer.h"

#include <algorithm>
#include <chrono>

#include "datafile/WaveHeader.h"
#include "datafile/ZbiEntryStream.h"
#include "voice/SpeechOutput.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceSettings.h"

namespace korvel {

namespace {

constexpr uint32_t kSpeechBufferCount = 10;
constexpr uint32_t kSpeechBufferSize = 16384;
constexpr uint32_t kRecordedBufferCount = 5;
constexpr uint32_t kRecordedBufferSize = 65536;
// The wave volume step of one level (level 5 is 65535, full volume).
constexpr int32_t kLevelStep = 13107;
// How long the end of a run waits for the output to return its blocks.
constexpr uint32_t kFinishWaitMs = 2000;

}  // namespace

SoundPlayer::SoundPlayer(platform::AudioOutput& output, VoiceSettings& settings, bool hardwareVolume)
    : Thread("SoundPlayer", 8192, 4), output_(output), settings_(settings), hardwareVolume_(hardwareVolume) {
    // Set before the output opens, so no returned block goes unnoticed.
    output_.setCompletion([this] { bufferDone(); });
    output_.open(kRecordedRate);
}

// The order matters: the run and its thread end first, then the output closes and loses the
// callback that captures this object, and the buffers go last.
SoundPlayer::~SoundPlayer() {
    stopPlayback();
    Thread::stop();
    output_.close();
    output_.setCompletion(nullptr);
    std::lock_guard lock(lock_);
    queue_.clear();
    free_.clear();
    busy_.clear();
    buffers_.clear();
}

// Refused during a run. The first item fixes the run's rate, and a later one that asks for a
// different rate is refused; rate 0 fits whatever is set. The archive is kept as a plain pointer
// and has to outlive the run.
bool SoundPlayer::enqueueEntry(std::string_view name, ZbiArchive* archive, uint32_t rate) {
    std::lock_guard lock(lock_);
    if (playing_) return false;
    if (sampleRate_ == 0) {
        sampleRate_ = rate != 0 ? rate : voiceSynthesized_ ? kSpeechRate : kRecordedRate;
    } else if (rate != 0 && rate != sampleRate_) {
        return false;
    }
    queue_.push_back({std::string(name), archive, 1});
    return true;
}

bool SoundPlayer::enqueueText(std::string_view text) {
    std::lock_guard lock(lock_);
    if (playing_) return false;
    queue_.push_back({std::string(text), nullptr, 0});
    if (sampleRate_ == 0) sampleRate_ = kSpeechRate;
    return true;
}

bool SoundPlayer::start(int level) {
    {
        std::lock_guard lock(lock_);
        if (playing_) return false;
        // Set before the thread starts, so a second start() or a late enqueue is refused at once
        // and waitUntilIdle() does not return too early.
        playing_ = true;
        volumeLevel_ = std::clamp(level, 0, kMaxLevel);
    }
    Thread::start();
    return true;
}

int SoundPlayer::speakerLevel() const {
    // A missing setting plays at the level it is created with, never louder.
    return std::clamp(settings_.readInt("SpeakerVolume", kDefaultLevel), 0, kMaxLevel);
}

bool SoundPlayer::startAtSpeakerVolume() {
    return start(speakerLevel());
}

// Asks the run to end but does not wait for it; waitUntilIdle() does that. The request comes
// first, so a thread woken by the calls after it finds it set.
void SoundPlayer::stopPlayback() {
    if (!isPlaying()) return;
    requestStop();
    bufferFreed();
    if (speech_) speech_->stopSpeech();
    output_.reset();
}

void SoundPlayer::stopAndClear() {
    stopPlayback();
    clearQueue();
}

void SoundPlayer::clearQueue() {
    std::lock_guard lock(lock_);
    queue_.clear();
    // Lets the first item of the next queue choose the rate again.
    sampleRate_ = 0;
}

bool SoundPlayer::isPlaying() const {
    std::lock_guard lock(lock_);
    return playing_;
}

uint32_t SoundPlayer::sampleRate() const {
    std::lock_guard lock(lock_);
    return sampleRate_;
}

size_t SoundPlayer::freeBufferCount() const {
    std::lock_guard lock(lock_);
    return free_.size();
}

// Returns false when the time ran out with a run still playing.
bool SoundPlayer::waitUntilIdle(uint32_t milliseconds) {
    std::unique_lock lock(lock_);
    return idle_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !playing_; });
}

int SoundPlayer::speakerVolumePercent() const {
    return speakerLevelPercent(speakerLevel());
}

void SoundPlayer::configureForVoice(const VoiceEntry* voice) {
    if (!voice) return;
    const bool synthesized = voice->tts == 1;
    const uint32_t count = synthesized ? kSpeechBufferCount : kRecordedBufferCount;
    const uint32_t size = synthesized ? kSpeechBufferSize : kRecordedBufferSize;
    if (count != bufferCount_ || size != bufferSize_) {
        // The buffers go away: a run still playing in them ends first.
        stopPlayback();
        // Waits without holding lock_, which endRun() needs to report the end.
        waitUntilIdle(kFinishWaitMs);
    }
    std::lock_guard lock(lock_);
    voiceSynthesized_ = synthesized;
    // Voices of the same kind keep the buffers and whatever is queued; a change of size drops
    // both.
    if (count == bufferCount_ && size == bufferSize_) return;
    queue_.clear();
    sampleRate_ = 0;
    freeBuffers();
    bufferCount_ = count;
    bufferSize_ = size;
    allocateBuffers();
}

// Expects lock_ to be held and the old buffers to be gone. The lists store pointers into buffers_,
// so it must not be resized while they are in use.
bool SoundPlayer::allocateBuffers() {
    if (!buffers_.empty() || bufferCount_ == 0) return false;
    free_.clear();
    busy_.clear();
    buffers_.resize(bufferCount_);
    for (Buffer& b : buffers_) {
        b.data = std::make_unique<uint8_t[]>(bufferSize_);
        b.size = bufferSize_;
        free_.push_back(&b);
    }
    return free_.size() == bufferCount_;
}

void SoundPlayer::freeBuffers() {
    free_.clear();
    busy_.clear();
    buffers_.clear();
}

void SoundPlayer::resetBuffers() {
    std::lock_guard lock(lock_);
    free_.clear();
    busy_.clear();
    for (Buffer& b : buffers_) {
        b.size = bufferSize_;
        b.filled = 0;
        b.taken = 0;
        free_.push_back(&b);
    }
}

// Moves a free buffer to the back of busy_. Null means a stop was requested or nothing came free
// after one wait, so callers have to check which.
SoundPlayer::Buffer* SoundPlayer::takeFreeBuffer() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (stopRequested()) return nullptr;
        {
            std::lock_guard lock(lock_);
            if (!free_.empty()) {
                Buffer* b = free_.front();
                free_.pop_front();
                b->filled = 0;
                b->taken = 0;
                busy_.push_back(b);
                return b;
            }
        }
        // Nothing free: wait for the output to hand one back, once.
        if (attempt == 0) waitForBuffer();
    }
    return nullptr;
}

SoundPlayer::Buffer* SoundPlayer::nextReadyBuffer() {
    if (stopRequested()) return nullptr;
    std::lock_guard lock(lock_);
    for (Buffer* b : busy_) {
        if (b->filled && !b->taken) {
            // Marked under the lock, so the next call gets the following buffer and not this one
            // again.
            b->taken = 1;
            return b;
        }
    }
    return nullptr;
}

void SoundPlayer::markFilled(Buffer* buffer, uint32_t length) {
    std::lock_guard lock(lock_);
    // From here size is the number of bytes used; it returns to the full size when the buffer is
    // freed.
    buffer->size = std::min(length, bufferSize_);
    buffer->filled = 1;
    buffer->taken = 0;
}

// For a buffer that did not reach the output, wherever it stands in busy_. One no longer in the
// list is left alone, so it cannot enter free_ twice.
void SoundPlayer::releaseBuffer(Buffer* buffer) {
    {
        std::lock_guard lock(lock_);
        const auto it = std::find(busy_.begin(), busy_.end(), buffer);
        if (it != busy_.end()) {
            busy_.erase(it);
            buffer->filled = 0;
            buffer->taken = 0;
            buffer->size = bufferSize_;
            free_.push_back(buffer);
        }
    }
    bufferFreed();
}

void SoundPlayer::bufferDone() {
    {
        std::lock_guard lock(lock_);
        if (!busy_.empty()) {
            // The callback does not say which block ended. The front is right because blocks are
            // queued in the order their buffers were taken and finish in that order.
            Buffer* b = busy_.front();
            busy_.pop_front();
            b->size = bufferSize_;
            b->filled = 0;
            b->taken = 0;
            free_.push_back(b);
        }
    }
    bufferFreed();
}

void SoundPlayer::applyGain(uint8_t* data, uint32_t length, int level) {
    const int32_t gain = level * kLevelStep;
    for (uint32_t i = 0; i + 1 < length; i += 2) {
        const auto sample = static_cast<int16_t>(data[i] | (data[i + 1] << 8));
        // Level 3 gives a gain of 39321, which turns 10000 into 6000. Even -32768 at level 5 stays
        // within 32 bits.
        const auto scaled = static_cast<int16_t>(int32_t{sample} * gain / 65535);
        data[i] = static_cast<uint8_t>(scaled & 0xFF);
        data[i + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
    }
}

bool SoundPlayer::write(Buffer* buffer, int level, uint32_t rate) {
    if (!output_.isOpen()) return false;
    if (output_.rate() != rate && !output_.open(rate)) return false;
    // Scales the samples in the buffer itself, so a buffer may pass through here once per filling.
    if (!hardwareVolume_) applyGain(buffer->data.get(), buffer->size, level);
    return output_.queue(reinterpret_cast<const int16_t*>(buffer->data.get()), buffer->size / 2);
}

bool SoundPlayer::begin() {
    const uint32_t rate = sampleRate();
    if (rate != 0 && output_.rate() != rate) output_.open(rate);
    if (!output_.isOpen()) output_.open(rate != 0 ? rate : kRecordedRate);
    return output_.isOpen();
}

// Wakes at least every 50 ms to check the deadline, in case the output returns nothing more.
void SoundPlayer::finish() {
    // Waits out the blocks still playing, so their buffers are free again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishWaitMs);
    for (;;) {
        {
            std::lock_guard lock(lock_);
            if (busy_.empty()) return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            output_.reset();
            return;
        }
        blockEvent_.wait(50);
    }
}

// Has to be the run's last step: once playing_ is false, other threads may queue and start again.
void SoundPlayer::endRun() {
    {
        std::lock_guard lock(lock_);
        sampleRate_ = 0;
        playing_ = false;
    }
    idle_.notify_all();
}

void SoundPlayer::run() {
    resetBuffers();
    bool haveBuffers = false;
    {
        std::lock_guard lock(lock_);
        haveBuffers = !buffers_.empty();
    }
    // Without buffers or without an output nothing can be heard: the queue
    // is dropped and the player is idle again, so a later start tries anew.
    if (!haveBuffers || !begin()) {
        clearQueue();
        endRun();
        return;
    }
    while (!stopRequested()) {
        Item item;
        {
            std::lock_guard lock(lock_);
            if (queue_.empty()) break;
            // Taken out under the lock but played without it, so the output's callback can return
            // buffers meanwhile.
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        // At level 0 the items are used up in silence.
        if (volumeLevel_ == 0) continue;
        if (item.kind == 0) {
            speakText(item.text);
        } else {
            playEntry(item.text, item.archive);
        }
    }
    finish();
    endRun();
}

void SoundPlayer::speakText(const std::string& text) {
    if (speech_) speech_->speakText(*this, text);
}

// Reads the header, reopens the entry to stand exactly at the first sample, then streams the
// samples through the buffers.
void SoundPlayer::playEntry(const std::string& name, ZbiArchive* archive) {
    if (!archive) return;
    ZbiEntryStream entry;
    if (!entry.openEntry(*archive, name)) return;
    uint8_t block[kWaveHeaderBlock] = {};
    const int64_t got = entry.read(block, sizeof block);
    WaveInfo wave;
    if (got <= 0 || !parseWaveHeader(wave, block, static_cast<size_t>(got))) return;
    // The samples are read straight from the archive, never copied whole.
    const uint64_t entrySize = entry.size();
    // The samples have to begin inside the block, because the second pass skips the header by
    // reading it into the same block.
    if (wave.dataOffset > entrySize || wave.dataOffset > sizeof block) return;
    // The length in the header may exceed what the entry holds, so the smaller one counts.
    uint64_t remaining = std::min<uint64_t>(wave.dataLength, entrySize - wave.dataOffset);
    entry.close();
    if (!entry.openEntry(*archive, name)) return;
    if (entry.read(block, wave.dataOffset) != static_cast<int64_t>(wave.dataOffset)) return;
    const uint32_t rate = sampleRate();
    while (remaining > 0 && !stopRequested()) {
        Buffer* buffer = takeFreeBuffer();
        // After a stop the loop condition ends the loop; otherwise the output was just slow and
        // the wait is repeated.
        if (!buffer) continue;
        const auto want = static_cast<size_t>(std::min<uint64_t>(bufferSize_, remaining));
        const int64_t read = entry.read(buffer->data.get(), want);
        if (read <= 0) {
            releaseBuffer(buffer);
            return;
        }
        buffer->size = static_cast<uint32_t>(read);
        remaining -= static_cast<uint64_t>(read);
        if (!write(buffer, volumeLevel_, rate)) {
            // The output will not report this block, so without the release finish() would wait
            // for it until its deadline.
            releaseBuffer(buffer);
            return;
        }
    }
}

}  // namespace korvel
