// The sound output of a device without sound (headless runs): it takes the
// blocks and reports each one after the time it would take to play, so the
// player paces itself as on a real device.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/AudioOutput.h"
#include "platform/linux/AudioBlockQueue.h"

namespace korvel::platform {

class NullAudioOutput : public AudioOutput {
public:
    NullAudioOutput() = default;
    ~NullAudioOutput() override;
    NullAudioOutput(const NullAudioOutput&) = delete;
    NullAudioOutput& operator=(const NullAudioOutput&) = delete;

    bool open(uint32_t rate) override;
    void close() override;
    bool isOpen() const override;
    uint32_t rate() const override;
    bool queue(const int16_t* samples, size_t count) override;
    void reset() override;

    // Samples taken since construction (what a device would have played).
    uint64_t samplesPlayed() const;

private:
    void play();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    AudioBlockQueue blocks_;
    uint32_t rate_ = 0;
    bool quit_ = false;
    uint64_t played_ = 0;
    uint64_t resets_ = 0;
    std::thread player_;
};

}  // namespace korvel::platform
