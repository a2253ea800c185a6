// The program's voices: the boot's creator of the language and voice
// manager with its sound output, and the script's "speak" command that
// says an instruction through them as guidance does.
#pragma once

#include "app/BootServices.h"

#include <string>

namespace korvel {

// Voices from the installed data's "voices" folders (and the second data
// folder's); sound through SDL2 audio, or the null sink when headless.
std::function<std::unique_ptr<VoiceSystem>(Application&)> programVoices(bool headless);

// Says the instruction `name` ("turn_left") in the current voice and waits
// until it has been played; false with the reason when nothing reached the
// sound output.
bool speakInstruction(Application& app, const std::string& name, std::string& reason);

}  // namespace korvel
