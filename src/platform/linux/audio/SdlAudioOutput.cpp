#include "platform/linux/audio/SdlAudioOutput.h"

#include "platform/linux/NullAudioOutput.h"
#include "platform/linux/SharedLibrary.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

namespace korvel::platform {

namespace {

// About 46 ms at 22050 Hz: short enough that a stop is heard at once.
constexpr Uint16 kDeviceSamples = 1024;

// SDL2's audio functions, from the library loaded when a device is first
// opened: a program that never plays sound does not load SDL2 and the
// sound and display libraries it depends on.
struct SdlAudioFunctions {
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_GetError) getError = nullptr;

    bool load() {
        return library.open("libSDL2-2.0.so.0") && library.resolve(initSubSystem, "SDL_InitSubSystem") &&
               library.resolve(quitSubSystem, "SDL_QuitSubSystem") &&
               library.resolve(openAudioDevice, "SDL_OpenAudioDevice") &&
               library.resolve(pauseAudioDevice, "SDL_PauseAudioDevice") &&
               library.resolve(closeAudioDevice, "SDL_CloseAudioDevice") && library.resolve(getError, "SDL_GetError");
    }

    SharedLibrary library;
};
// Never destroyed (no destructor runs at the end of the process), so that
// an output's destructor at the end of the process can still call it.
static_assert(std::is_trivially_destructible_v<SdlAudioFunctions>);

// The functions once loaded, or null when SDL2 cannot be loaded.
const SdlAudioFunctions* sdlAudio() {
    static SdlAudioFunctions functions;
    static const bool loaded = functions.load();
    return loaded ? &functions : nullptr;
}

void ignoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints each device it fails to open on the standard
// error output, nine lines on a machine without a sound card while SDL
// looks for one. Its printing is turned off before SDL loads it (the same
// library, by the same name); deviceAudioOutput says once what failed.
void quietSoundLibrary() {
    static SharedLibrary alsa;
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        int (*setHandler)(decltype(&ignoreSoundLibraryError)) = nullptr;
        if (alsa.open("libasound.so.2") && alsa.resolve(setHandler, "snd_lib_error_set_handler")) {
            setHandler(&ignoreSoundLibraryError);
        }
    });
}

}  // namespace

std::unique_ptr<AudioOutput> deviceAudioOutput(uint32_t rate) {
    auto device = std::make_unique<SdlAudioOutput>();
    if (device->open(rate)) {
        return device;
    }
    static std::once_flag said;
    std::call_once(said, [] {
        const SdlAudioFunctions* sdl = sdlAudio();
        const std::string reason = sdl != nullptr ? sdl->getError() : "SDL2 cannot be loaded";
        std::fprintf(stderr, "sound: no sound output (%s); going on without sound\n", reason.c_str());
    });
    return std::make_unique<NullAudioOutput>();
}

SdlAudioOutput::~SdlAudioOutput() {
    close();
}

bool SdlAudioOutput::open(uint32_t rate) {
    close();
    const SdlAudioFunctions* sdl = sdlAudio();
    if (rate == 0 || sdl == nullptr) return false;
    if (!subsystem_) {
        quietSoundLibrary();
        if (sdl->initSubSystem(SDL_INIT_AUDIO) != 0) return false;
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
    device_ = sdl->openAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device_ == 0) return false;
    rate_ = rate;
    sdl->pauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::close() {
    // Both are set only once the functions have been loaded.
    if (device_ != 0) {
        sdlAudio()->closeAudioDevice(device_);  // waits for a running callback
        device_ = 0;
        rate_ = 0;
        reset();
    }
    if (subsystem_) {
        sdlAudio()->quitSubSystem(SDL_INIT_AUDIO);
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
