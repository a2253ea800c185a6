#include "main/ProgramVoice.h"

#include "app/Application.h"
#include "platform/linux/NullAudioOutput.h"
#include "voice/VoiceSystem.h"

namespace korvel {

namespace {

// The longest a spoken instruction may take before the script gives up.
constexpr uint32_t kSpeakLimitMs = 20000;

}  // namespace

std::function<std::unique_ptr<VoiceSystem>(Application&)> programVoices(bool headless) {
    return [headless](Application& app) {
        VoiceSystemOptions options;
        options.dataFolder = app.environment.rootFolder;
        options.secondDataFolder = app.environment.secondDataFolder;
        options.headless = headless;
        if (headless) {
            // Made here so the script can see what reached it.
            options.output = std::make_unique<platform::NullAudioOutput>();
        }
        return VoiceSystem::create(std::move(options));
    };
}

bool speakInstruction(Application& app, const std::string& name, std::string& reason) {
    VoiceSystem* voices = app.platform.voices.get();
    if (voices == nullptr || voices->languages().currentVoice() == nullptr) {
        reason = "no voice is loaded";
        return false;
    }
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
    if (sink != nullptr && sink->samplesPlayed() == before) {
        reason = "nothing of " + name + " reached the sound output";
        return false;
    }
    return true;
}

}  // namespace korvel
