// The speech engine binding: the worker "TTSEngine" owns one instance of the
// speech library, opened with the current voice's archive and speech voice,
// and synthesizes one text at a time into the sound player's buffers, which
// the player's thread plays as they fill.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/threading/Thread.h"
#include "platform/Event.h"
#include "voice/SpeechLibrary.h"
#include "voice/SpeechOutput.h"
#include "voice/TtsArchiveFiles.h"

namespace korvel {

class SoundPlayer;
class ZbiArchive;
struct VoiceEntry;

class TtsEngine : public Thread, public SpeechOutput {
public:
    static constexpr uint32_t kSpeechRate = 22050;
    static constexpr uint8_t kOpen = 1;
    static constexpr uint8_t kBusy = 2;

    explicit TtsEngine(SpeechLibrary& library);
    ~TtsEngine() override;

    // Opens an instance for the voice (closing an open one first): its
    // archive's "header" entry, the speech language and voice, the two
    // resources. False (and nothing left open) on any failure.
    bool open(const VoiceEntry& voice);
    void close();
    bool isOpen() const { return (state_.load() & kOpen) != 0; }
    bool isSynthesizing() const { return (state_.load() & kBusy) != 0; }

    // Hands the text to the instance; false when closed or still busy.
    bool speak(const std::string& text, SoundPlayer& player);
    // The library's output messages.
    int onOutput(int kind, SpeechOutputRecord& record);

    // SpeechOutput: runs a synthesis and plays its buffers as they fill.
    void speakText(SoundPlayer& player, const std::string& text) override;
    void stopSpeech() override;

    void run() override;

    int lastResult() const { return lastResult_; }
    const std::vector<SpeechParam>& params() const { return params_; }

private:
    bool loadHeader();
    bool loadResource(const char* entry, const char16_t* mimeType);
    bool setParams(const VoiceEntry& voice);
    void finished();

    SpeechLibrary& library_;
    std::atomic<uint8_t> state_{0};
    int lastResult_ = 0;
    SpeechInstallInfo installInfo_;
    std::unique_ptr<TtsArchiveFiles> files_;
    ZbiArchive* archive_ = nullptr;
    SpeechHandle class_;
    SpeechHandle instance_;
    bool classOpen_ = false;
    struct Resource {
        SpeechHandle handle;
        std::vector<uint8_t> bytes;
    };
    std::vector<Resource> resources_;
    std::vector<SpeechParam> params_;
    std::string text_;
    SoundPlayer* player_ = nullptr;
    void* currentBuffer_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{true};
    // Held while a run reports its end and while the next run starts, so the
    // end signals of one run never land in the next.
    std::mutex runMutex_;
    platform::Event speechEvent_;
    platform::Event doneEvent_;
};

}  // namespace korvel
