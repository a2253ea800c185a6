// The sound output on SDL2 audio: the device pulls the queued blocks in its
// callback and reports each one as it has been copied out to the device.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/AudioOutput.h"
#include "platform/linux/AudioBlockQueue.h"

namespace korvel::platform {

// The sound device at the rate when it opens, else a silent sink that plays
// at the real rate: a program without sound still paces its prompts.
std::unique_ptr<AudioOutput> deviceAudioOutput(uint32_t rate);

class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool open(uint32_t rate) override;
    void close() override;
    bool isOpen() const override { return device_ != 0; }
    uint32_t rate() const override { return rate_; }
    bool queue(const int16_t* samples, size_t count) override;
    void reset() override;

private:
    static void fill(void* self, uint8_t* stream, int length);
    void report(size_t blocks);

    uint32_t device_ = 0;
    uint32_t rate_ = 0;
    bool subsystem_ = false;
    std::mutex mutex_;
    AudioBlockQueue blocks_;
};

}  // namespace korvel::platform
