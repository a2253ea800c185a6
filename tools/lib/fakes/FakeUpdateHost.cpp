/*
 * Accepts update steps without doing them: maps and voices are neither unloaded nor reloaded, and
 * selecting a voice reports success.
 */
#include "fakes/FakeUpdateHost.h"

namespace korvel::test {

// The result is built from fallback, which must therefore not be null; the id plays no part.
std::string FakeUpdateHost::text(int /*id*/, const char* fallback) {
    return fallback;
}

std::string FakeUpdateHost::installedMapFolder(const std::string& /*fileName*/) {
    return {};
}

void FakeUpdateHost::unloadMaps() {}

void FakeUpdateHost::reloadMaps() {}

void FakeUpdateHost::releaseVoices() {}

bool FakeUpdateHost::selectVoiceFile(const std::string& /*fileName*/) {
    return true;
}

void FakeUpdateHost::scanVoices() {}

void FakeUpdateHost::reportDamagedVoices() {}

void FakeUpdateHost::reloadAlertLists() {}

void FakeUpdateHost::keepVoiceProduct(const VoiceProduct& /*product*/) {}

}  // namespace korvel::test
