/*
 * Chooses where the voices' sound goes, logs what they say and speaks single instructions for a
 * script. The log and the counter are callbacks in the boot services: logSpokenPrompts sets them,
 * and countSpokenPrompts wraps what is set, so it has to run after it. speakInstruction goes
 * through the loaded voice system instead and blocks until the player is idle or the time limit
 * has passed.
 */
#include "main/ProgramVoice.h"

#include "app/AppWings.h"
#include "app/Application.h"
#include "platform/linux/NullAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"
#include "voice/VoiceSystem.h"
#include "voice/WaveFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

// The longest a spoken instruction may take before the script gives up.
constexpr uint32_t kSpeakLimitMs = 20000;
// The pause written into the WAVE file between two sentences.
constexpr uint32_t kSentenceGapMs = 300;

}  // namespace

std::function<std::unique_ptr<platform::AudioOutput>()> programSoundOutput(
    bool headless, std::unique_ptr<platform::AudioOutput> output) {
    // Held apart so the creator stays copyable; the boot calls it once.
    auto given = std::make_shared<std::unique_ptr<platform::AudioOutput>>(std::move(output));
    return [headless, given]() -> std::unique_ptr<platform::AudioOutput> {
        // A given output wins over the headless choice. Moving it out leaves the shared pointer
        // empty, so a further call would go on to make a new output.
        if (*given) {
            return std::move(*given);
        }
        if (headless) {
            // Made here so the script can see what reached it.
            return std::make_unique<platform::NullAudioOutput>();
        }
        return platform::deviceAudioOutput(SoundPlayer::kRecordedRate);
    };
}

std::unique_ptr<platform::AudioOutput> spokenWaveFile(const std::string& path, std::string& reason) {
    auto file = std::make_unique<WaveFileOutput>(path);
    if (!file->create(0)) {
        // errno is read straight after the failed call, before another call can change it.
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return file;
}

bool logSpokenPrompts(BootServices& services, Application& app, const std::string& path, std::string& reason) {
    // Both callbacks share the file, which closes when the last copy of them goes. The deleter
    // also runs for a null pointer, after a failed fopen, hence its test.
    std::shared_ptr<std::FILE> log(std::fopen(path.c_str(), "w"), [](std::FILE* file) {
        if (file != nullptr) std::fclose(file);
    });
    if (!log) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    services.spokenSentence = [log, &app](int metres, const std::string& sentence) {
        if (app.platform().voices) {
            // The cast fails for an output other than a WAVE file, and then no pause is added.
            if (auto* file = dynamic_cast<WaveFileOutput*>(&app.platform().voices->output())) {
                file->addSilence(kSentenceGapMs);
            }
        }
        // A line at a time, so that a reader following the log sees each
        // sentence when it is said.
        std::fprintf(log.get(), "say %d m \"%s\"\n", metres, sentence.c_str());
        std::fflush(log.get());
    };
    services.playedPrompt = [log](const std::string& prompt) {
        std::fprintf(log.get(), "play \"%s\"\n", prompt.c_str());
        std::fflush(log.get());
    };
    return true;
}

// An empty callback stays empty, so its events are not counted. The counter is held by reference
// and must outlive the services' callbacks.
void countSpokenPrompts(BootServices& services, std::atomic<uint64_t>& count) {
    if (auto said = services.spokenSentence) {
        services.spokenSentence = [said, &count](int metres, const std::string& sentence) {
            said(metres, sentence);
            // Raised after the inner callback returns: with the log above, whoever sees the count
            // at 3 finds three lines already flushed.
            ++count;
        };
    }
    if (auto played = services.playedPrompt) {
        services.playedPrompt = [played, &count](const std::string& prompt) {
            played(prompt);
            ++count;
        };
    }
}

bool speakInstruction(Application& app, const std::string& name, std::string& reason) {
    VoiceSystem* voices = app.platform().voices.get();
    if (voices == nullptr || voices->languages().currentVoice() == nullptr) {
        reason = "no voice is loaded";
        return false;
    }
    // Null when the voice goes to a device or a WAVE file; the check for played samples is then
    // left out.
    const auto* sink = dynamic_cast<const platform::NullAudioOutput*>(&voices->output());
    const uint64_t before = sink != nullptr ? sink->samplesPlayed() : 0;
    LanguageManager& languages = voices->languages();
    languages.parseInstruction(nullptr);
    languages.queueInstruction(name);
    if (!languages.speakPending()) {
        reason = "the voice did not start speaking " + name;
        return false;
    }
    if (!voices->player().waitUntilIdle(kSpeakLimitMs)) {
        reason = "the voice is still speaking " + name;
        return false;
    }
    // The sink's count runs on over the whole session, so the two readings are compared: 4800
    // before and 4800 after means silence.
    if (sink != nullptr && sink->samplesPlayed() == before) {
        reason = "nothing of " + name + " reached the sound output";
        return false;
    }
    return true;
}

}  // namespace korvel
