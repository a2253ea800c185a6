/*
 * Answers the interface's questions from plain fields and maps of the object, and from fixed
 * values where no field exists. A few calls leave a trace: returns to the map are counted, posted
 * texts are kept in order and the pen hold is stored. The other actions do nothing, and the dialog
 * factories return null.
 */
#include "support/fakes/FakeUiHost.h"

namespace korvel::test {

bool FakeUiHost::rightToLeft() {
    return rtl;
}

// A name that is not in the map and one stored with empty text give the same answer.
std::string FakeUiHost::setting(const std::string& name) {
    const auto found = settings.find(name);
    return found == settings.end() ? std::string() : found->second;
}

bool FakeUiHost::screenOutputOn() {
    return true;
}

bool FakeUiHost::softKeyboardDisabled() {
    return keyboardDisabled;
}

bool FakeUiHost::softKeyboardStartsMinimized() {
    return false;
}

void FakeUiHost::changeVolume(int /*step*/) {}

void FakeUiHost::returnToMap() {
    ++returnsToMap;
}

void FakeUiHost::restartScreensaver() {}

void FakeUiHost::showRestartMessage(const std::string& /*reason*/) {}

void FakeUiHost::postAppEvent(int /*code*/, intptr_t /*param*/) {}

bool FakeUiHost::postAppEventText(int code, const std::string& text) {
    // Kept with its code and reported as accepted; postAppEvent(), in contrast, records nothing.
    postedTexts.emplace_back(code, text);
    return true;
}

UIDialog* FakeUiHost::createDialog(int /*dialogId*/) {
    return nullptr;
}

UIDialog* FakeUiHost::createMainMenu() {
    return nullptr;
}

UIDialog* FakeUiHost::createNavigationMenu() {
    return nullptr;
}

UIDialog* FakeUiHost::createCountryChooser() {
    return nullptr;
}

void FakeUiHost::stopDemo() {}

bool FakeUiHost::automaticDemoApplies() {
    return false;
}

uint32_t FakeUiHost::demoIdleLimit() {
    return 0;
}

void FakeUiHost::leaveProgram() {}

void FakeUiHost::closeMainWindow() {}

void FakeUiHost::endCardWait() {}

bool FakeUiHost::phoneKeypadOnLetterKeyboard() {
    return false;
}

int FakeUiHost::deviceModel() {
    return model;
}

bool FakeUiHost::oemValue(const char* section, const char* key, const char* subkey, std::string& value) {
    // The three parts are joined by slashes, so "a", "b", "c" looks up "a/b/c". None of them may
    // be null, and on a miss `value` stays unchanged.
    const auto found = oem.find(std::string(section) + "/" + key + "/" + subkey);
    if (found == oem.end()) return false;
    value = found->second;
    return true;
}

bool FakeUiHost::titleOverride(std::string& text) {
    // An empty title means no override, so an override with empty text cannot be expressed.
    if (title.empty()) return false;
    text = title;
    return true;
}

bool FakeUiHost::customisationText(int entry, std::string& text) {
    // Here the presence of the entry decides: a stored empty text still answers true.
    const auto found = customisation.find(entry);
    if (found == customisation.end()) return false;
    text = found->second;
    return true;
}

std::string FakeUiHost::applicationName() {
    return {};
}

std::vector<std::pair<std::string, std::string>> FakeUiHost::hiddenMenuItems() {
    return {};
}

std::vector<std::string> FakeUiHost::externalPrograms() {
    return programs;
}

std::string FakeUiHost::programFolder() {
    return folder;
}

void FakeUiHost::refreshMapScreen() {}

void FakeUiHost::setDownloadPane(UIDialog* /*pane*/) {}

void FakeUiHost::downloadPaneGone(UIDialog* /*pane*/) {}

bool FakeUiHost::namedConfigValue(const std::string& /*name*/, std::string& /*value*/) {
    return false;
}

void FakeUiHost::navigateTo(UIPoint /*position*/) {}

void FakeUiHost::centreMapOn(UIPoint /*position*/, float /*scale*/) {}

void FakeUiHost::setPenInputHold(bool hold) {
    // Holds the last value and does not count: two holds followed by one release leave it false.
    penInputHeld = hold;
}

bool FakeUiHost::clockText(bool twelveHour, std::string& text) {
    // One fixed moment in both notations, so that screens showing the time come out the same on
    // each run.
    text = twelveHour ? "1:05 PM" : "13:05";
    return true;
}

bool FakeUiHost::setSetting(const std::string& /*name*/, const std::string& /*value*/) {
    // Refuses the change and leaves the map alone, so setting() goes on answering the old value.
    return false;
}

std::string FakeUiHost::dataPath() {
    return {};
}

bool FakeUiHost::startupFailed() {
    return false;
}

LightState FakeUiHost::lightState() {
    return {};
}

UIDialog* FakeUiHost::createMapTemplateChooser(int /*mode*/) {
    return nullptr;
}

void FakeUiHost::selectMapTemplate() {}

}  // namespace korvel::test
