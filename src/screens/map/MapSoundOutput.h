// The sound output the map screen plays its prompts through (the fix gained
// and lost, the test beep); the application implements it over the sound
// player and the current voice, tests record the prompt names.
#pragma once

#include <string>

namespace korvel {

class MapSoundOutput {
public:
    virtual ~MapSoundOutput() = default;
    // A voice is loaded and the player can take a prompt now.
    virtual bool ready() const = 0;
    // Queues the voice's prompt of that name and plays it.
    virtual void playPrompt(const std::string& name) = 0;
};

}  // namespace korvel
