// Writes down what a voice of the card says. Beside that voice in a
// VoiceTee, which hands every instruction first to the writer, it takes
// nothing queued itself: when the instruction is spoken it asks the voice
// for the sentence its pending parts make, in the voice's own language and
// words, and hands it to a sink.
#pragma once

#include <functional>
#include <string>

#include "navigation/guidance/VoiceInstructions.h"

namespace korvel {

class LanguageManager;

class SpokenSentenceWriter : public VoiceInstructions {
public:
    using Sink = std::function<void(const std::string& sentence)>;

    SpokenSentenceWriter(LanguageManager& voice, Sink sink);

    bool textToSpeech() const override;
    // The voice holds the parts; the writer only reads them.
    void parseInstruction(const char* /*name*/) override {}
    void queueInstruction(const std::string& /*name*/) override {}
    void queueDistanceInstruction(int /*value*/, const std::string& /*unit*/) override {}
    void distanceWords(float /*value*/, bool /*kilometres*/) override {}
    void queueInstructionKind4(const std::string& /*text*/) override {}
    void queueInstructionKind5(const std::string& /*text*/) override {}
    void queueInstructionKind6(const std::string& /*text*/) override {}
    // Hands the voice's sentence to the sink; false when it says nothing.
    bool speakPending() override;
    void clearPending() override {}

private:
    LanguageManager& voice_;
    Sink sink_;
};

}  // namespace korvel
