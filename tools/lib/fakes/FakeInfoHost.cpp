/*
 * Gives fixed answers about the program and ignores every setter and action. No hook influences
 * another, so the order of calls makes no difference.
 */
#include "fakes/FakeInfoHost.h"

namespace korvel::test {

std::string FakeInfoHost::applicationName() {
    return "";
}

std::string FakeInfoHost::editionName() {
    return "";
}

std::string FakeInfoHost::editionSubtitle() {
    return "";
}

std::string FakeInfoHost::versionNote() {
    return "";
}

// Remains false even after setLegalNoticeShown(true), so a test of the notice being remembered
// must override both.
bool FakeInfoHost::legalNoticeShown() {
    return false;
}

void FakeInfoHost::setLegalNoticeShown(bool /*shown*/) {}

// Likewise unaffected by setTrackLoggingAllowed().
bool FakeInfoHost::trackLoggingAllowed() {
    return false;
}

void FakeInfoHost::setTrackLoggingAllowed(bool /*allowed*/) {}

void FakeInfoHost::trackLoggingAnswered() {}

bool FakeInfoHost::screensaverOn() {
    return false;
}

std::string FakeInfoHost::screensaverIdleTime() {
    return "";
}

void FakeInfoHost::abortConnection() {}

void FakeInfoHost::endCardWait() {}

void FakeInfoHost::closeMainWindow() {}

bool FakeInfoHost::startupFailed() {
    return false;
}

}  // namespace korvel::test
