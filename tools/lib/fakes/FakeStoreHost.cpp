/*
 * Gives an empty name and no screens, and its close and restart requests simply return to the
 * caller.
 */
#include "fakes/FakeStoreHost.h"

namespace korvel::test {

std::string FakeStoreHost::applicationName() {
    return {};
}

void FakeStoreHost::showRestartMessage(const std::string& /*reason*/) {}

void FakeStoreHost::closeProgram() {}

void FakeStoreHost::restartProgram() {}

UIDialog* FakeStoreHost::createScreen(int /*dialogId*/) {
    return nullptr;
}

}  // namespace korvel::test
