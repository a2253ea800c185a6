// What the language and voice manager needs of the program: its data
// folders, its sound player and the right-to-left flags of the interface.
#pragma once

#include <string>

namespace korvel {

class SoundPlayer;

class VoiceHost {
public:
    virtual ~VoiceHost() = default;
    // The data folder, and the second one (empty when there is none).
    virtual std::string dataFolder() = 0;
    virtual std::string secondDataFolder() = 0;
    // Null when the program has no sound player.
    virtual SoundPlayer* soundPlayer() = 0;
    // The loaded configuration's texts run from right to left (or not).
    virtual void setRightToLeft(bool on) = 0;
};

}  // namespace korvel
