// The speech library over espeak-ng: synchronous synthesis at 22050 Hz into
// the buffers the output callback hands out. The parameters "ttsLanguage"
// and "ttsVoice" pick the espeak-ng voice; the voice archive's resources are
// accepted and not needed. espeak-ng keeps one state per process, so there
// is one instance.
#pragma once

#include <atomic>
#include <string>

#include "voice/SpeechLibrary.h"

namespace korvel {

class EspeakSpeechLibrary : public SpeechLibrary {
public:
    static EspeakSpeechLibrary& instance();

    int initialize(const SpeechInstallInfo& info, SpeechHandle& engineClass) override;
    int open(SpeechHandle engineClass, SpeechHandle& instance) override;
    int setParamList(SpeechHandle instance, const std::vector<SpeechParam>& params) override;
    int loadResource(SpeechHandle instance, std::u16string_view mimeType, const uint8_t* data, size_t size,
                     SpeechHandle& resource) override;
    int setOutput(SpeechHandle instance, SpeechCallback callback) override;
    int processText(SpeechHandle instance, std::string_view text) override;
    int stop(SpeechHandle instance) override;
    void unloadResource(SpeechHandle instance, SpeechHandle resource) override;
    int close(SpeechHandle instance) override;
    void uninitialize(SpeechHandle engineClass) override;

    // The text as SSML: markup characters escaped, each pause marker
    // (escape, "\pause=N\") a break of N milliseconds.
    static std::string toSsml(std::string_view text);

private:
    EspeakSpeechLibrary() = default;
    // Releases espeak-ng's state at the end of the process.
    ~EspeakSpeechLibrary() override;
    static int synthCallback(short* samples, int count, void* events);
    int deliver(const short* samples, int count);
    bool flush();

    bool initialized_ = false;
    int rate_ = 0;
    SpeechCallback callback_;
    std::atomic<bool> stop_{false};
    SpeechOutputRecord record_;
    uint32_t used_ = 0;
};

}  // namespace korvel
