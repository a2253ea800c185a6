/*
 * Answers with an empty template name and a default light state for day and night alike. Setters
 * change nothing: after setAutomaticSwitch(true), automaticSwitch() is still false.
 */
#include "fakes/FakeMapTemplatesHost.h"

namespace korvel::test {

std::string FakeMapTemplatesHost::storedTemplate(bool /*night*/) {
    return {};
}

void FakeMapTemplatesHost::storeTemplate(bool /*night*/, const std::string& /*fileName*/) {}

bool FakeMapTemplatesHost::automaticSwitch() {
    return false;
}

void FakeMapTemplatesHost::setAutomaticSwitch(bool /*on*/) {}

LightState FakeMapTemplatesHost::lightState() {
    return {};
}

// The stack is left untouched, as there is no dialog to put on it.
UIDialog* FakeMapTemplatesHost::createChooser(bool /*night*/, DialogStack& /*stack*/) {
    return nullptr;
}

void FakeMapTemplatesHost::applyTemplate() {}

}  // namespace korvel::test
