/*
 * Forwards each call to both voices, the writer first, so that their queues hold the same parts in
 * the same order. It keeps no queue of its own. Both voices are held by reference and must outlive
 * the tee.
 */
#include "navigation/guidance/VoiceTee.h"

namespace korvel {

void VoiceTee::parseInstruction(const char* name) {
    writer_.parseInstruction(name);
    speaker_.parseInstruction(name);
}

void VoiceTee::queueInstruction(const std::string& name) {
    writer_.queueInstruction(name);
    speaker_.queueInstruction(name);
}

void VoiceTee::queueDistanceInstruction(int value, const std::string& unit) {
    writer_.queueDistanceInstruction(value, unit);
    speaker_.queueDistanceInstruction(value, unit);
}

void VoiceTee::distanceWords(float value, bool kilometres) {
    writer_.distanceWords(value, kilometres);
    speaker_.distanceWords(value, kilometres);
}

void VoiceTee::queueInstructionKind4(const std::string& text) {
    writer_.queueInstructionKind4(text);
    speaker_.queueInstructionKind4(text);
}

void VoiceTee::queueInstructionKind5(const std::string& text) {
    writer_.queueInstructionKind5(text);
    speaker_.queueInstructionKind5(text);
}

void VoiceTee::queueInstructionKind6(const std::string& text) {
    writer_.queueInstructionKind6(text);
    speaker_.queueInstructionKind6(text);
}

// The writer's result is dropped, so the caller learns only whether the speaker started. Both have
// to be called, as each empties its own queue here.
bool VoiceTee::speakPending() {
    writer_.speakPending();
    return speaker_.speakPending();
}

void VoiceTee::clearPending() {
    writer_.clearPending();
    speaker_.clearPending();
}

}  // namespace korvel
