#include "platform/linux/audio/SdlAudioOutput.h"

#include "platform/linux/NullAudioOutput.h"

#include <SDL.h>

namespace korvel::platform {

namespace {

// About 46 ms at 22050 Hz: short enough that a stop is heard at once.
constexpr Uint16 kDeviceSamples = 1024;

}  // namespace

std::unique_ptr<AudioOutput> deviceAudioOutput(uint32_t rate) {
    auto device = std::make_unique<SdlAudioOutput>();
    if (device->open(rate)) {
        return device;
    }
    return std::make_unique<NullAudioOutput>();
}

SdlAudioOutput::~SdlAudioOutput() {
    close();
}

bool SdlAudioOutput::open(uint32_t rate) {
    close();
    if (rate == 0) return false;
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kDeviceSamples;
    wanted.callback = &SdlAudioOutput::fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to the device's own format itself.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device_ == 0) return false;
    rate_ = rate;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
        rate_ = 0;
        reset();
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

bool SdlAudioOutput::queue(const int16_t* samples, size_t count) {
    if (device_ == 0) return false;
    std::lock_guard lock(mutex_);
    blocks_.push(samples, count);
    return true;
}

void SdlAudioOutput::reset() {
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        dropped = blocks_.clear();
    }
    report(dropped);
}

void SdlAudioOutput::fill(void* self, uint8_t* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    size_t finished = 0;
    {
        std::lock_guard lock(output->mutex_);
        finished =
            output->blocks_.pull(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t));
    }
    output->report(finished);
}

void SdlAudioOutput::report(size_t blocks) {
    for (size_t i = 0; i < blocks; ++i) blockDone();
}

}  // namespace korvel::platform
