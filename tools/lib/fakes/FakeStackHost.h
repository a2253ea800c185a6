// What a dialog stack asks of the program, for tests: records the returns
// to the map, the leaving, the places to route to or centre on, the map's
// refreshes and the download pane, lists the external programs and folder
// a test sets and the programs asked to start, and keeps the pen hold.
// Every other request answers as a program without maps, route, menus or
// services; a test derives from it to stub more.
#pragma once

#include "ui/StackHost.h"

#include <string>
#include <vector>

namespace korvel::test {

class FakeStackHost : public StackHost {
public:
    void changeVolume(int step) override;
    void returnToMap() override;
    void restartScreensaver() override;
    void stopDemo() override;
    uint32_t demoIdleLimit() override;
    void startDemo() override;
    UIDialog* createMainMenu() override;
    UIDialog* createNavigationMenu() override;
    void leaveProgram() override;
    void navigateTo(UIPoint position) override;
    void centreMapOn(UIPoint position, float scale) override;
    void refreshMapScreen() override;
    void setDownloadPane(UIDialog* pane) override;
    void downloadPaneGone(UIDialog* pane) override;
    std::vector<std::string> externalPrograms() override;
    std::string programFolder() override;
    bool launchProgram(const std::string& path) override;
    void setPenInputHold(bool hold) override;

    int returnsToMap = 0;
    int leaves = 0;
    int refreshes = 0;
    std::vector<UIPoint> navigations;
    std::vector<UIPoint> centred;
    float lastScale = 0;
    UIDialog* downloadPane = nullptr;
    // The edition's external programs and their folder.
    std::vector<std::string> programs;
    std::string folder;
    // The paths asked to start, in order.
    std::vector<std::string> launched;
    bool penInputHeld = false;
};

}  // namespace korvel::test
