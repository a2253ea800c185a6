/*
 * Hands out the folders and player a test assigned; the player is not deleted here, so the test
 * keeps ownership.
 */
#include "fakes/FakeVoiceHost.h"

namespace korvel::test {

std::string FakeVoiceHost::dataFolder() {
    return folder;
}

std::string FakeVoiceHost::secondDataFolder() {
    return secondFolder;
}

SoundPlayer* FakeVoiceHost::soundPlayer() {
    return player;
}

void FakeVoiceHost::setRightToLeft(bool on) {
    rightToLeft = on;
}

}  // namespace korvel::test
