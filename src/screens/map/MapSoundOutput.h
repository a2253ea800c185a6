// The sound output the map screen plays its prompts through (the fix gained
// and lost, the test beep, the speed-camera warnings); the application
// implements it over the sound player and the current voice, tests record
// the prompt names.
#pragma once

#include <string>

namespace korvel {

class MapSoundOutput {
public:
    virtual ~MapSoundOutput() = default;
    // A voice is loaded and the player can take a prompt now.
    virtual bool ready() const = 0;
    // The current voice speaks texts rather than recorded prompts.
    virtual bool textToSpeech() const = 0;
    // Queue the voice's prompt of that name, or a text to be spoken; the
    // queue plays as one announcement.
    virtual void queuePrompt(const std::string& name) = 0;
    virtual void queueSpeech(const std::string& text) = 0;
    virtual void playQueued() = 0;

    void playPrompt(const std::string& name) {
        queuePrompt(name);
        playQueued();
    }
};

}  // namespace korvel
