// An audio output that writes what it is given into a mono 16-bit PCM WAVE
// file at one rate (blocks at another rate are resampled), reporting each
// block at once: a drive spoken into a file instead of the loudspeaker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/AudioOutput.h"

namespace korvel {

class WaveFileOutput : public platform::AudioOutput {
public:
    explicit WaveFileOutput(std::string path);
    ~WaveFileOutput() override;
    WaveFileOutput(const WaveFileOutput&) = delete;
    WaveFileOutput& operator=(const WaveFileOutput&) = delete;

    // Creates the file at `fileRate` samples per second (0: at the rate of
    // the first block written); false when it cannot be written.
    bool create(uint32_t fileRate);
    // Writes the sizes into the header and closes the file; false when a
    // write failed on the way.
    bool finalize();

    bool open(uint32_t rate) override;
    void close() override { rate_ = 0; }
    bool isOpen() const override { return rate_ != 0; }
    uint32_t rate() const override { return rate_; }
    bool queue(const int16_t* samples, size_t count) override;
    void reset() override {}

    // Appends silence (the pause between two spoken instructions).
    void addSilence(uint32_t milliseconds);
    uint64_t samplesWritten() const { return samples_; }

private:
    bool append(const int16_t* samples, size_t count);

    std::string path_;
    uint32_t fileRate_ = 0;
    uint32_t rate_ = 0;
    std::FILE* file_ = nullptr;
    uint64_t samples_ = 0;
    bool failed_ = false;
    std::mutex mutex_;
};

}  // namespace korvel
