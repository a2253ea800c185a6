// What speaks a text item of the sound player: it fills the player's
// buffers with synthesized PCM and plays them through the player.
#pragma once

#include <string>

namespace korvel {

class SoundPlayer;

class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    // Speaks `text` on the player's thread; returns when it has been played
    // or the player was stopped.
    virtual void speakText(SoundPlayer& player, const std::string& text) = 0;
    // Ends a synthesis in progress soon (any thread).
    virtual void stopSpeech() = 0;
};

}  // namespace korvel
