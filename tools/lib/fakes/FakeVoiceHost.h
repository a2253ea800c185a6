// The voice manager's host for tests: the folders and the sound player a
// test sets, and the right-to-left flag the manager last set.
#pragma once

#include "voice/VoiceHost.h"

namespace korvel::test {

class FakeVoiceHost : public VoiceHost {
public:
    std::string dataFolder() override;
    std::string secondDataFolder() override;
    SoundPlayer* soundPlayer() override;
    void setRightToLeft(bool on) override;

    std::string folder;
    std::string secondFolder;
    SoundPlayer* player = nullptr;
    bool rightToLeft = false;
};

}  // namespace korvel::test
