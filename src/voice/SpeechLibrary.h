// The speech synthesis library as the engine binding calls it: ten
// operations from initialisation to release. Each answers a result code,
// 0 for success. The program's form is over espeak-ng (EspeakSpeechLibrary);
// tests use a recording fake.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class TtsArchiveFiles;

struct SpeechHandle {
    uint32_t low = 0;
    uint32_t high = 0;
};

// One entry of the parameter list: a number, or a text.
struct SpeechParam {
    uint32_t id = 0;
    uint32_t number = 0;
    std::u16string text;
};

// The output record of a message: the buffer the library writes into.
struct SpeechOutputRecord {
    uint32_t size = 0;
    uint8_t* buffer = nullptr;
    // Two words the library may use; cleared before each buffer is handed over.
    std::array<uint32_t, 2> extraWords{};
};

enum SpeechMessage : int {
    kSpeechStarted = 1,
    kSpeechBufferRequest = 8,
    kSpeechBufferFilled = 16,
};

// The output callback: the message kind and its record; answers 0.
using SpeechCallback = std::function<int(int kind, SpeechOutputRecord& record)>;

struct SpeechInstallInfo {
    uint16_t formatVersion = 0x0520;
    // The text of the voice archive's entry "header".
    std::string header;
    // Read access to the voice archive.
    TtsArchiveFiles* files = nullptr;
};

class SpeechLibrary {
public:
    // Parameter ids the binding sets.
    static constexpr uint32_t kParamLanguage = 7;
    static constexpr uint32_t kParamVoice = 8;

    virtual ~SpeechLibrary() = default;
    virtual int initialize(const SpeechInstallInfo& info, SpeechHandle& engineClass) = 0;
    virtual int open(SpeechHandle engineClass, SpeechHandle& instance) = 0;
    virtual int setParamList(SpeechHandle instance, const std::vector<SpeechParam>& params) = 0;
    // The bytes stay valid while the resource is loaded.
    virtual int loadResource(SpeechHandle instance, std::u16string_view mimeType, const uint8_t* data, size_t size,
                             SpeechHandle& resource) = 0;
    virtual int setOutput(SpeechHandle instance, SpeechCallback callback) = 0;
    // Returns when the text has been spoken or synthesis was stopped; calls
    // the output callback on the calling thread meanwhile.
    virtual int processText(SpeechHandle instance, std::string_view text) = 0;
    virtual int stop(SpeechHandle instance) = 0;
    virtual void unloadResource(SpeechHandle instance, SpeechHandle resource) = 0;
    virtual int close(SpeechHandle instance) = 0;
    virtual void uninitialize(SpeechHandle engineClass) = 0;
};

}  // namespace korvel
