// The part of the voice that guidance fills: an instruction is chosen by its
// class, its parts (command, distance, road name, compass and sign texts)
// are queued, then spoken together. The language and voice manager
// implements it; TextVoice writes the sentence as text.
#pragma once

#include <string>

namespace korvel {

class VoiceInstructions {
public:
    virtual ~VoiceInstructions() = default;

    // The voice synthesizes speech (else it plays recorded prompts).
    virtual bool textToSpeech() const = 0;
    // Selects the instruction for a maneuver class; null the generic one.
    virtual void parseInstruction(const char* name) = 0;
    // A command: an instruction name such as "turn_left".
    virtual void queueInstruction(const std::string& name) = 0;
    // A whole number with its unit word ("meter", "kilometer", "yard").
    virtual void queueDistanceInstruction(int value, const std::string& unit) = 0;
    // A distance with one decimal in kilometres or miles.
    virtual void distanceWords(float value, bool kilometres) = 0;
    // Road name, compass text, sign text; an empty text says nothing.
    virtual void queueInstructionKind4(const std::string& text) = 0;
    virtual void queueInstructionKind5(const std::string& text) = 0;
    virtual void queueInstructionKind6(const std::string& text) = 0;
    // Speaks what is queued; true when speaking started. The queued parts
    // are free again afterwards either way.
    virtual bool speakPending() = 0;
    virtual void clearPending() = 0;
};

}  // namespace korvel
