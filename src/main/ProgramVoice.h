// The program's voices: the sound output they speak into, the log of what
// they said, and the script's "speak" command that says an instruction
// through them as guidance does.
#pragma once

#include "app/BootServices.h"
#include "platform/AudioOutput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class Application;

// The sound output of the voices: SDL2 audio, or the null sink when
// headless, or `output` when one is given. Made once, when the boot asks.
std::function<std::unique_ptr<platform::AudioOutput>()> programSoundOutput(
    bool headless, std::unique_ptr<platform::AudioOutput> output = nullptr);

// A WAVE file for what the voice says, created now (at the rate of its
// first sound); null with the reason when it cannot be written.
std::unique_ptr<platform::AudioOutput> spokenWaveFile(const std::string& path, std::string& reason);

// Writes every sentence guidance says to the log at `path` as a line
// `say METRES m "SENTENCE"` (metres driven since the route's start), and
// puts a pause before it into the voice's WAVE file when it has one; every
// prompt the map screen plays (fix sounds, speed-camera warnings) becomes a
// line `play "NAME"`. False with the reason when the log cannot be created.
bool logSpokenPrompts(BootServices& services, Application& app, const std::string& path, std::string& reason);
// Counts into `count` every sentence said and prompt played that the
// services log (with a log of the prompts: without one nothing counts).
void countSpokenPrompts(BootServices& services, std::atomic<uint64_t>& count);

// Says the instruction `name` ("turn_left") in the current voice and waits
// until it has been played; false with the reason when nothing reached the
// sound output.
bool speakInstruction(Application& app, const std::string& name, std::string& reason);

}  // namespace korvel
