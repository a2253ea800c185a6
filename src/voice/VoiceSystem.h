// The voice side of the program put together: the audio output its
// creator chooses (the device, a silent sink, a WAVE file), the sound
// player, the speech engine over espeak-ng and the language and voice
// manager. The program creates one at boot; the tools create their own.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/AudioOutput.h"
#include "voice/LanguageManager.h"
#include "voice/SoundPlayer.h"
#include "voice/TtsEngine.h"
#include "voice/VoiceHost.h"

namespace korvel {

class LanguageTable;
class VoiceSettings;

struct VoiceSystemOptions {
    std::string dataFolder;
    std::string secondDataFolder;
    // The device sets the volume itself ("HWVolumeControl" "true").
    bool hardwareVolume = false;
    // The settings the voices read and write, which must not be null: the
    // program's are VoiceSettings::store(), a tool's are in memory.
    VoiceSettings* settings = nullptr;
    // The program's language tables when null.
    LanguageTable* texts = nullptr;
};

class VoiceSystem : public VoiceHost {
public:
    // The sound goes to `output`, which must not be null.
    static std::unique_ptr<VoiceSystem> create(std::unique_ptr<platform::AudioOutput> output,
                                               VoiceSystemOptions options);
    ~VoiceSystem() override;

    // Makes the voice of that file current, loads its texts and
    // configuration, and opens the speech engine for a speech voice. False
    // (with the reason) when any of it fails.
    bool selectVoice(std::string_view fileName, std::string* error = nullptr);

    LanguageManager& languages() { return *languages_; }
    SoundPlayer& player() { return *player_; }
    TtsEngine& speech() { return *speech_; }
    platform::AudioOutput& output() { return *output_; }

    // VoiceHost
    std::string dataFolder() override { return dataFolder_; }
    std::string secondDataFolder() override { return secondDataFolder_; }
    SoundPlayer* soundPlayer() override { return player_.get(); }
    // The loaded voice configuration's texts run right to left; the
    // interface mirrors its rows and soft keys while they do.
    void setRightToLeft(bool on) override { rightToLeft_.store(on); }
    bool rightToLeft() const { return rightToLeft_.load(); }

private:
    VoiceSystem() = default;

    std::string dataFolder_;
    std::string secondDataFolder_;
    std::unique_ptr<platform::AudioOutput> output_;
    std::unique_ptr<SoundPlayer> player_;
    std::unique_ptr<TtsEngine> speech_;
    std::unique_ptr<LanguageManager> languages_;
    std::atomic<bool> rightToLeft_{false};
};

}  // namespace korvel
