/*
 * Lists a card's voices and speaks a simulated drive with one of them. Voices are only read
 * through a system that plays into nothing; a spoken drive gets a system that plays into the sound
 * device or a WAVE file. Each announcement first goes to the text voice, then its prompts or
 * speech text are printed, and then it is played while the drive waits. After the last
 * announcement the caller has to finish the drive, which completes the WAVE file.
 */
#include "VoiceDrive.h"

#include <cstdio>

#include "core/text/LanguageTable.h"
#include "navigation/guidance/VoiceTee.h"
#include "platform/linux/NullAudioOutput.h"
#include "platform/linux/audio/SdlAudioOutput.h"
#include "storage/SettingsStore.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceSettings.h"
#include "voice/VoiceSystem.h"
#include "voice/WaveFileOutput.h"

namespace korvel::routetool {

namespace {

// The drive waits for each sentence to be heard before it goes on.
constexpr uint32_t kSpeakWaitMs = 60000;
// The pause written between two sentences into the file.
constexpr uint32_t kSentenceGapMs = 300;

// The speech text with its pause markers' escape character shown as "\e".
std::string printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Byte 27 is the escape character, which a terminal would interpret instead of showing.
        if (c == 27) {
            out += "\\e";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void printQuoted(const char* word, const std::vector<std::string>& texts) {
    std::printf("%s", word);
    for (const std::string& t : texts) std::printf(" \"%s\"", t.c_str());
    std::printf("\n");
}

// Hands every call to the text voice (the "say" line) and to the card's voice.
class SpokenDriveImpl : public SpokenDrive, public VoiceTee {
public:
    // The base class takes its reference from the parameter before the pointer is moved away;
    // voice_ has to go through system_, because the parameter is null by then.
    SpokenDriveImpl(VoiceInstructions& text, std::unique_ptr<VoiceSystem> system, WaveFileOutput* file)
        : VoiceTee(text, system->languages()), system_(std::move(system)), file_(file), voice_(system_->languages()) {}

    VoiceInstructions& voice() override { return *this; }
    bool finish() override {
        // Whatever still plays gets up to a minute to end before the file is closed. Without a
        // file there is nothing to close and the result is true.
        system_->player().waitUntilIdle(kSpeakWaitMs);
        return !file_ || file_->finalize();
    }

    bool speakPending() override {
        // The text voice goes first, so the "say" line stands above the line that tells what is
        // played for it.
        writer().speakPending();
        if (voice_.textToSpeech()) {
            std::printf("speech \"%s\"\n", printable(voice_.buildSpeechText()).c_str());
        } else {
            const LanguageManager::PromptPlan plan = voice_.planPrompts();
            printQuoted("prompts", plan.files);
            for (const std::string& missing : plan.missing) {
                std::fprintf(stderr, "routetool: the voice has no prompt \"%s\"\n", missing.c_str());
            }
        }
        // Playback can block for up to a minute, so the lines are pushed out first and appear
        // along with the sound.
        std::fflush(stdout);
        // The gap goes in ahead of the sentence, so the file also starts with one.
        if (file_) file_->addSilence(kSentenceGapMs);
        const bool started = voice_.speakPending();
        if (started) system_->player().waitUntilIdle(kSpeakWaitMs);
        return started;
    }

private:
    // Declared before voice_, which is initialised from it and refers into it.
    std::unique_ptr<VoiceSystem> system_;
    // Not owned: the output itself was handed to the voice system. Null when the drive plays
    // through the sound device.
    WaveFileOutput* file_;
    LanguageManager& voice_;
};

// Accepts either the voice's name or its file name; the first match in scan order wins, and null
// means there is none.
std::shared_ptr<VoiceEntry> findVoice(LanguageManager& languages, const std::string& name) {
    for (const auto& voice : languages.scanVoices(false)) {
        if (voice->name == name || voice->fileName == name) return voice;
    }
    return nullptr;
}

// A voice system of the card that plays into nothing, for reading voices.
struct SilentVoices {
    explicit SilentVoices(const std::string& card) {
        VoiceSystemOptions options;
        options.dataFolder = card;
        options.settings = &settings;
        options.texts = &texts;
        system = VoiceSystem::create(std::make_unique<platform::NullAudioOutput>(), std::move(options));
    }
    LanguageManager& languages() { return system->languages(); }

    // The system gets pointers to settings and texts, so both are declared before it and are
    // destroyed after it.
    MemorySettings settings{&SettingsStore::defaultValue};
    LanguageTable texts;
    std::unique_ptr<VoiceSystem> system;
};

std::string defaultVoiceFile() {
    return SettingsStore::defaultValue("VoiceFile").value_or("");
}

}  // namespace

int listVoices(const std::string& card) {
    SilentVoices voices(card);
    for (const auto& voice : voices.languages().scanVoices(false)) {
        std::printf("voice \"%s\" \"%s\" %s\n", voice->name.c_str(), voice->caption.c_str(),
                    voice->tts ? "tts" : "recorded");
    }
    return 0;
}

bool defaultVoiceIsSpeech(const std::string& card) {
    SilentVoices voices(card);
    const std::shared_ptr<VoiceEntry> voice = findVoice(voices.languages(), defaultVoiceFile());
    return voice == nullptr || voice->tts == 1;
}

std::unique_ptr<SpokenDrive> SpokenDrive::create(const std::string& card, const std::string& voiceName,
                                                 const std::string& wavPath, VoiceInstructions& text) {
    // Static because the voice system keeps being used in the returned object after this function
    // ends, while its options point to these two. All calls share them.
    static MemorySettings settings(&SettingsStore::defaultValue);
    static LanguageTable texts;
    VoiceSystemOptions options;
    options.dataFolder = card;
    options.settings = &settings;
    options.texts = &texts;
    WaveFileOutput* file = nullptr;
    std::unique_ptr<platform::AudioOutput> output;
    if (!wavPath.empty()) {
        auto wave = std::make_unique<WaveFileOutput>(wavPath);
        // The plain pointer is kept because ownership moves on with the output, yet the file can
        // only be created once the voice, and with it the sample rate, is known.
        file = wave.get();
        output = std::move(wave);
    } else {
        // The drive is heard through the sound device.
        output = platform::deviceAudioOutput(SoundPlayer::kRecordedRate);
    }
    std::unique_ptr<VoiceSystem> system = VoiceSystem::create(std::move(output), std::move(options));
    const std::string wanted = voiceName.empty() ? defaultVoiceFile() : voiceName;
    // Nothing has been written to the WAVE file's path by create() yet at this point, so an
    // unknown voice ends here before that step.
    const std::shared_ptr<VoiceEntry> voice = findVoice(system->languages(), wanted);
    if (!voice) {
        std::fprintf(stderr, "routetool: no voice \"%s\" in %s\n", wanted.c_str(), card.c_str());
        return nullptr;
    }
    // The file is written at the voice's own rate.
    if (file && !file->create(voice->tts ? SoundPlayer::kSpeechRate : SoundPlayer::kRecordedRate)) {
        std::fprintf(stderr, "routetool: cannot write %s\n", wavPath.c_str());
        return nullptr;
    }
    std::string error;
    // The voice may have been found by its name, but it is selected by its file name.
    if (!system->selectVoice(voice->fileName, &error)) {
        std::fprintf(stderr, "routetool: %s\n", error.c_str());
        return nullptr;
    }
    return std::make_unique<SpokenDriveImpl>(text, std::move(system), file);
}

}  // namespace korvel::routetool
