// A voice that hands every part of an instruction to two voices: one that
// writes it down (a text voice's sentence) and one that speaks it. Tools
// print what a drive says this way, and a headless program logs it.
#pragma once

#include "navigation/guidance/VoiceInstructions.h"

namespace korvel {

class VoiceTee : public VoiceInstructions {
public:
    VoiceTee(VoiceInstructions& writer, VoiceInstructions& speaker) : writer_(writer), speaker_(speaker) {}

    // The speaking voice decides how instructions are built.
    bool textToSpeech() const override { return speaker_.textToSpeech(); }
    void parseInstruction(const char* name) override;
    void queueInstruction(const std::string& name) override;
    void queueDistanceInstruction(int value, const std::string& unit) override;
    void distanceWords(float value, bool kilometres) override;
    void queueInstructionKind4(const std::string& text) override;
    void queueInstructionKind5(const std::string& text) override;
    void queueInstructionKind6(const std::string& text) override;
    // Writes the sentence first, then speaks; true when speaking started.
    bool speakPending() override;
    void clearPending() override;

protected:
    VoiceInstructions& writer() { return writer_; }
    VoiceInstructions& speaker() { return speaker_; }

private:
    VoiceInstructions& writer_;
    VoiceInstructions& speaker_;
};

}  // namespace korvel
