// The language and voice manager: lists the installed voices (".zbi"
// archives of the "voices" folders), loads the current voice's interface
// texts and voice configuration, and turns the guidance's instructions into
// queued prompts (recorded voices) or one text (synthesized voices) for the
// sound player.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/guidance/VoiceInstructions.h"
#include "voice/VoiceConfig.h"

namespace korvel {

class DBManager;
class LanguageTable;
class VoiceHost;
class VoiceSettings;
struct VoiceEntry;

class LanguageManager : public VoiceInstructions {
public:
    static constexpr size_t kSpeechTextLength = 1023;
    static constexpr size_t kPromptPieceLength = 83;
    // Configuration entries larger than this are refused unread.
    static constexpr uint32_t kMaxConfigBytes = 4 * 1024 * 1024;

    // One table of interface texts in the voice archive.
    struct StringSection {
        const char* entryName;
        int tableNumber;
        uint32_t size = 0;
        float version = 0.0f;
    };

    LanguageManager(VoiceHost& host, VoiceSettings& settings, LanguageTable& texts);
    ~LanguageManager() override;
    LanguageManager(const LanguageManager&) = delete;
    LanguageManager& operator=(const LanguageManager&) = delete;

    // The current voice (null before one is chosen).
    VoiceEntry* currentVoice() const { return current_.get(); }
    // Makes `voice` current and sizes the sound player's buffers for it.
    void setCurrentVoice(std::shared_ptr<VoiceEntry> voice);
    // The listed (or read) voice of that file made current; false when
    // there is none.
    bool chooseVoice(std::string_view fileName);

    // Loads the current voice's six text tables and then its configuration;
    // false (and "Lang" unchanged) unless all six loaded.
    bool loadLanguageTables();
    void reloadVoiceConfig();

    // The voice list: scanned on first use, again with `rescan`.
    const std::vector<std::shared_ptr<VoiceEntry>>& scanVoices(bool rescan);
    const std::vector<std::shared_ptr<VoiceEntry>>& rescanVoices() { return scanVoices(true); }
    std::shared_ptr<VoiceEntry> voiceByFile(std::string_view fileName);
    std::shared_ptr<VoiceEntry> voiceByName(int32_t languageId, std::string_view name);
    std::shared_ptr<VoiceEntry> voiceByLanguage(int32_t languageId);
    // Empties the list (the current voice stays current unless `all`).
    void clearVoices(bool all);
    void clearAllVoices() { clearVoices(true); }

    // The "info" table's bookkeeping of the language tables' version.
    static bool voiceVersionChanged(DBManager& database, float version);
    static bool storeVoiceVersion(DBManager& database, float version, int schemaVersion);

    const StringSection& section(size_t index) const { return sections_[index]; }
    int32_t languageId() const { return languageId_; }
    const VoiceConfig& config() const { return config_; }
    InstructionPart* currentSet() const { return currentSet_; }

    // Spoken instructions (VoiceInstructions).
    bool textToSpeech() const override;
    void parseInstruction(const char* name) override { selectInstructionSet(name ? name : ""); }
    void selectInstructionSet(std::string_view name);
    void queueInstruction(const std::string& text) override;
    void queueDistanceInstruction(int value, const std::string& unitWord) override;
    void distanceWords(float value, bool kilometres) override;
    void queueInstructionKind4(const std::string& text) override { queueText(InstructionPart::RoadName, text); }
    void queueInstructionKind5(const std::string& text) override { queueText(InstructionPart::Direction, text); }
    void queueInstructionKind6(const std::string& text) override { queueText(InstructionPart::DirectionName, text); }
    bool speakPending() override;
    void clearPending() override;

    // The text a synthesized voice says for the pending parts.
    const std::string& buildSpeechText();
    void queueSpeechText(const std::string& text);
    void queuePromptFiles(std::string_view code);
    // Queues one prompt of the current voice on the player: its recorded
    // pieces, or its text for a speech voice; false when the voice lacks it.
    bool queuePrompt(std::string_view name);
    // What a recorded voice plays for the pending parts: the archive
    // entries in order, and the commands, numbers and units of pending parts
    // that name no prompt.
    struct PromptPlan {
        std::vector<std::string> files;
        std::vector<std::string> missing;
    };
    PromptPlan planPrompts() const;

    // The words a prompt stands for in the voice's language (text table 6);
    // empty for a prompt the voice lacks.
    std::string spokenText(std::string_view prompt) const;
    // The pending parts as the voice says them, in its language: a
    // synthesized voice's speech text without its pauses, the words of the
    // prompts a recorded voice plays (a number as written); one sentence
    // that begins with a capital and ends with a full stop, empty when the
    // voice says nothing.
    std::string spokenSentence();

private:
    InstructionPart* freePart(uint8_t kind) const;
    void queueText(uint8_t kind, const std::string& text);
    std::shared_ptr<VoiceEntry> readVoice(const std::string& folder, std::string_view name);
    std::vector<std::string> voiceFolders();
    bool readConfigEntry(std::string& xml);
    // Appends the entries of a prompt with a non-empty code; false when
    // there is no such prompt.
    bool addPromptFiles(std::string_view name, std::vector<std::string>& files) const;
    // The words of the prompts planPrompts() plays, a space after each.
    std::string recordedWords() const;
    void appendSpeech(std::string_view piece);
    void appendPause(int32_t pause);

    VoiceHost& host_;
    VoiceSettings& settings_;
    LanguageTable& texts_;
    int32_t languageId_ = -1;
    uint8_t ttsAtLoad_ = 0;
    bool configLoaded_ = false;
    InstructionPart* currentSet_ = nullptr;
    std::vector<std::shared_ptr<VoiceEntry>> voices_;
    bool listed_ = false;
    std::array<StringSection, 6> sections_;
    std::string speechText_;
    VoiceConfig config_;
    std::shared_ptr<VoiceEntry> current_;
};

}  // namespace korvel
