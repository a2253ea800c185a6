// A voice that writes each instruction as one English sentence ("In 300
// meters, turn left onto Landstrasse, then take the second exit.") and hands
// it to a sink: the spoken output of tools and of a device without speech.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "navigation/guidance/VoiceInstructions.h"

namespace korvel {

class TextVoice : public VoiceInstructions {
public:
    using Sink = std::function<void(const std::string& sentence)>;

    // `textToSpeech` says whose words the sentences take: a speech engine's
    // (the default) or, false, a recorded voice's, so that a text written
    // beside a recorded voice says what that voice plays.
    explicit TextVoice(Sink sink, bool textToSpeech = true) : sink_(std::move(sink)), textToSpeech_(textToSpeech) {}

    bool textToSpeech() const override { return textToSpeech_; }
    // English has one shape for every instruction.
    void parseInstruction(const char* /*name*/) override {}
    void queueInstruction(const std::string& name) override { parts_.push_back({Part::Command, name}); }
    void queueDistanceInstruction(int value, const std::string& unit) override;
    void distanceWords(float value, bool kilometres) override;
    void queueInstructionKind4(const std::string& text) override { parts_.push_back({Part::Road, text}); }
    void queueInstructionKind5(const std::string& text) override { parts_.push_back({Part::Towards, text}); }
    void queueInstructionKind6(const std::string& text) override { parts_.push_back({Part::Towards, text}); }
    bool speakPending() override;
    void clearPending() override { parts_.clear(); }

    // The words of an instruction name ("turn_2_left": "take the second
    // turn left"); the name itself when it is not known.
    static std::string phrase(const std::string& name);

private:
    struct Part {
        enum Kind { Command, Distance, Road, Towards };
        Kind kind;
        std::string text;
    };

    std::string sentence() const;

    Sink sink_;
    bool textToSpeech_;
    std::vector<Part> parts_;
};

}  // namespace korvel
