/*
 * Builds the parts of the voice side in the order they need each other and takes them down again.
 * create() gives the player the output and the speech engine, and the language manager the system
 * itself as its host. selectVoice() then goes from the file name to the voice, its texts and, for
 * a speech voice, the opened engine.
 */
#include "voice/VoiceSystem.h"

#include "core/text/LanguageTable.h"
#include "voice/EspeakSpeechLibrary.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceSettings.h"

namespace korvel {

std::unique_ptr<VoiceSystem> VoiceSystem::create(std::unique_ptr<platform::AudioOutput> output,
                                                 VoiceSystemOptions options) {
    // The constructor is private, which make_unique could not call.
    std::unique_ptr<VoiceSystem> system(new VoiceSystem());
    system->dataFolder_ = std::move(options.dataFolder);
    system->secondDataFolder_ = std::move(options.secondDataFolder);
    system->output_ = std::move(output);
    VoiceSettings& settings = *options.settings;
    LanguageTable& texts = options.texts ? *options.texts : LanguageTable::global();
    system->player_ = std::make_unique<SoundPlayer>(*system->output_, settings, options.hardwareVolume);
    system->speech_ = std::make_unique<TtsEngine>(EspeakSpeechLibrary::instance());
    system->player_->setSpeechOutput(system->speech_.get());
    // The manager sees the system as its VoiceHost, so the folders and the player are in place
    // before it is built.
    system->languages_ = std::make_unique<LanguageManager>(*system, settings, texts);
    return system;
}

VoiceSystem::~VoiceSystem() {
    // The player stops first: its thread may be speaking through the engine.
    if (player_) player_->stopAndClear();
    player_.reset();
    speech_.reset();
    languages_.reset();
}

bool VoiceSystem::selectVoice(std::string_view fileName, std::string* error) {
    const auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!languages_->chooseVoice(fileName)) return fail("no voice file " + std::string(fileName));
    if (!languages_->loadLanguageTables()) return fail("the texts of " + std::string(fileName) + " are damaged");
    VoiceEntry* voice = languages_->currentVoice();
    // A recorded voice has tts 0 and leaves the engine as it is. A failure here does not undo the
    // steps before it.
    if (voice->tts == 1 && !speech_->open(*voice)) {
        return fail("the speech engine does not open " + std::string(fileName));
    }
    return true;
}

}  // namespace korvel
