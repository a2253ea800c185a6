// The sound worker "SoundPlayer": plays queued sounds one after another,
// recorded prompts (PCM WAVE entries of a voice archive) and texts for the
// speech engine, streaming them in a small pool of buffers to the device's
// audio output. Callers queue items while it is idle, then start it; items
// offered while it plays are refused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/SpeakerVolume.h"
#include "core/threading/Thread.h"
#include "platform/AudioOutput.h"
#include "platform/Event.h"

namespace korvel {

class SpeechOutput;
class VoiceSettings;
class ZbiArchive;
struct VoiceEntry;

class SoundPlayer : public Thread {
public:
    static constexpr uint32_t kRecordedRate = 16000;
    static constexpr uint32_t kSpeechRate = 22050;
    static constexpr int kMaxLevel = kMaxSpeakerLevel;
    // "SpeakerVolume" is created with this level.
    static constexpr int kDefaultLevel = kDefaultSpeakerLevel;
    static constexpr uint32_t kBufferWaitMs = 5000;

    struct Buffer {
        std::unique_ptr<uint8_t[]> data;
        uint32_t size = 0;  // capacity while free, filled length once filled
        uint8_t filled = 0;
        uint8_t taken = 0;
    };

    // `hardwareVolume`: the device sets the volume itself, the samples are
    // played as they are.
    SoundPlayer(platform::AudioOutput& output, VoiceSettings& settings, bool hardwareVolume = false);
    ~SoundPlayer() override;

    // Queue operations; false while playing, and for an entry whose rate
    // differs from the queue's (0: the voice's rate).
    bool enqueueEntry(std::string_view name, ZbiArchive* archive, uint32_t rate);
    bool enqueueText(std::string_view text);
    // Plays the queue at `level` (clamped to 0 to 5); false while playing.
    bool start(int level);
    // start at the level of "SpeakerVolume" (4 when missing).
    bool startAtSpeakerVolume();
    // Ends the item being played and the run; queued items stay.
    void stopPlayback();
    void stopAndClear();
    void clearQueue();

    bool isOpen() const { return output_.isOpen(); }
    bool isPlaying() const;
    // Waits until a run has ended; false when `milliseconds` passed first.
    bool waitUntilIdle(uint32_t milliseconds);

    // The level of "SpeakerVolume" as a bar percent.
    int speakerVolumePercent() const;
    // The level "SpeakerVolume" holds, clamped; the default when missing.
    int speakerLevel() const;

    // Picks the buffer scheme of the voice (speech: 10 of 16 KiB, recorded:
    // 5 of 64 KiB); the queue is cleared when the scheme changes.
    void configureForVoice(const VoiceEntry* voice);
    // The engine that speaks text items (none: texts are dropped).
    void setSpeechOutput(SpeechOutput* speech) { speech_ = speech; }

    // Buffer hand-over with the speech engine and the output.
    // A free buffer, waiting for one up to 5 s; null when stopping.
    Buffer* takeFreeBuffer();
    // The oldest filled buffer the writer has not taken yet, now taken.
    Buffer* nextReadyBuffer();
    void markFilled(Buffer* buffer, uint32_t length);
    // Puts a buffer that will not be played back to the free pool.
    void releaseBuffer(Buffer* buffer);
    // The output has played the oldest written block.
    void bufferDone();
    // Plays one block at `rate` (the output reopens at a new rate).
    bool write(Buffer* buffer, int level, uint32_t rate);

    int volumeLevel() const { return volumeLevel_; }
    uint32_t sampleRate() const;
    uint32_t bufferCount() const { return bufferCount_; }
    uint32_t bufferSize() const { return bufferSize_; }
    size_t freeBufferCount() const;
    bool stopping() const { return stopRequested(); }

    void run() override;

private:
    struct Item {
        std::string text;
        ZbiArchive* archive = nullptr;
        uint8_t kind = 0;  // 0 text to speak, 1 archive entry
    };

    bool begin();
    void finish();
    void waitForBuffer() { blockEvent_.wait(kBufferWaitMs); }
    void bufferFreed() { blockEvent_.signal(); }
    void playEntry(const std::string& name, ZbiArchive* archive);
    void speakText(const std::string& text);
    bool allocateBuffers();
    void freeBuffers();
    void resetBuffers();
    void endRun();
    static void applyGain(uint8_t* data, uint32_t length, int level);

    platform::AudioOutput& output_;
    VoiceSettings& settings_;
    SpeechOutput* speech_ = nullptr;
    const bool hardwareVolume_;

    mutable std::mutex lock_;
    std::condition_variable idle_;
    std::deque<Item> queue_;
    bool playing_ = false;
    int volumeLevel_ = 3;
    std::list<Buffer*> free_;
    std::list<Buffer*> busy_;
    std::vector<Buffer> buffers_;
    uint32_t sampleRate_ = 0;
    uint32_t bufferCount_ = 0;
    uint32_t bufferSize_ = 0;
    bool voiceSynthesized_ = false;
    platform::Event blockEvent_;
};

}  // namespace korvel
