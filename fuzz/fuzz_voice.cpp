// A downloaded voice: arbitrary bytes opened as a voice archive (header,
// text tables, configuration) and read as a voice configuration, then an
// instruction built and planned on every set the configuration gave.
#include "FuzzScratch.h"
#include "core/text/LanguageTable.h"
#include "voice/LanguageManager.h"
#include "voice/VoiceConfig.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceHost.h"
#include "voice/VoiceSettings.h"

#include <memory>
#include <string>

namespace {

class Host : public korvel::VoiceHost {
public:
    std::string dataFolder() override { return {}; }
    std::string secondDataFolder() override { return {}; }
    korvel::SoundPlayer* soundPlayer() override { return nullptr; }
    void setRightToLeft(bool /*on*/) override {}
};

// The order matters: the set is chosen first, the instructions are queued, and planning, text
// building and speaking then work on that queue.
void speak(korvel::LanguageManager& manager, const char* set) {
    manager.parseInstruction(set);
    manager.distanceWords(2.5f, false);
    manager.queueDistanceInstruction(300, "meter");
    manager.queueInstruction("turn_left");
    manager.queueInstructionKind4("Landstrasse");
    manager.queueInstructionKind5("north");
    manager.queueInstructionKind6("Vaduz");
    manager.planPrompts();
    manager.buildSpeechText();
    manager.speakPending();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes are parsed once with each value of the flag, into a new configuration each
    // time, so the second parse can't lean on what the first left.
    for (bool tts : {false, true}) {
        korvel::VoiceConfig config;
        config.parse(text, tts);
        config.set("generic");
    }

    // The voice is read by path, so the input has to go to a scratch file first.
    const char* path = korvel::fuzz::scratchPath("fuzz_voice", ".zbi");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    std::shared_ptr<korvel::VoiceEntry> voice = korvel::VoiceEntry::read(path);
    if (!voice) return 0;
    // These three are declared before the manager and so destroyed after it; whatever it was built
    // from still exists while its destructor runs.
    Host host;
    korvel::MemorySettings settings;
    korvel::LanguageTable texts;
    korvel::LanguageManager manager(host, settings, texts);
    manager.setCurrentVoice(voice);
    manager.loadLanguageTables();
    manager.reloadVoiceConfig();
    speak(manager, "generic");
    // The second call runs on the same manager, so it starts from the state that the first
    // instruction left behind.
    speak(manager, "turn");
    return 0;
}
