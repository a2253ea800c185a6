/*
 * Holds no state: setPrivacyStatementShown drops its argument, so privacyStatementShown still
 * answers false afterwards.
 */
#include "fakes/FakeStartHost.h"

namespace korvel::test {

std::string FakeStartHost::dataPath() {
    return "";
}

bool FakeStartHost::privacyStatementShown() {
    return false;
}

void FakeStartHost::setPrivacyStatementShown(bool /*shown*/) {}

std::string FakeStartHost::privacyAddress() {
    return "";
}

bool FakeStartHost::rightToLeft() {
    return false;
}

}  // namespace korvel::test
