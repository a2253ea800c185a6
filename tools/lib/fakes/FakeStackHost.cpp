/*
 * Turns requests from a dialog stack into counters, lists and last values that a test reads
 * afterwards. Nothing resets them, so they add up over the life of the object.
 */
#include "fakes/FakeStackHost.h"

namespace korvel::test {

void FakeStackHost::changeVolume(int /*step*/) {}

void FakeStackHost::returnToMap() {
    ++returnsToMap;
}

void FakeStackHost::restartScreensaver() {}

void FakeStackHost::stopDemo() {}

uint32_t FakeStackHost::demoIdleLimit() {
    return 0;
}

void FakeStackHost::startDemo() {}

UIDialog* FakeStackHost::createMainMenu() {
    return nullptr;
}

UIDialog* FakeStackHost::createNavigationMenu() {
    return nullptr;
}

void FakeStackHost::leaveProgram() {
    ++leaves;
}

void FakeStackHost::navigateTo(UIPoint position) {
    navigations.push_back(position);
}

// Positions accumulate but only the latest scale is kept, so after two calls centred has two
// entries and lastScale belongs to the second.
void FakeStackHost::centreMapOn(UIPoint position, float scale) {
    centred.push_back(position);
    lastScale = scale;
}

void FakeStackHost::refreshMapScreen() {
    ++refreshes;
}

void FakeStackHost::setDownloadPane(UIDialog* pane) {
    downloadPane = pane;
}

// Clears the pane only if it is the current one: after setting A and then B, the end of A leaves B
// registered.
void FakeStackHost::downloadPaneGone(UIDialog* pane) {
    if (downloadPane == pane) downloadPane = nullptr;
}

std::vector<std::string> FakeStackHost::externalPrograms() {
    return programs;
}

std::string FakeStackHost::programFolder() {
    return folder;
}

bool FakeStackHost::launchProgram(const std::string& path) {
    launched.push_back(path);
    return true;
}

void FakeStackHost::setPenInputHold(bool hold) {
    penInputHeld = hold;
}

}  // namespace korvel::test
