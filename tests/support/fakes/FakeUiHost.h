// The toolkit's host for tests: the layout direction, keyboard switch,
// device model, OEM values, title override, customisation texts and
// settings a test sets, a fixed clock, and a count of the returns to the
// map. Every other hook answers as a program without maps, route or
// services; a test derives from it to stub more.
#pragma once

#include "ui/UiHost.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

class FakeUiHost : public UiHost {
public:
    bool rightToLeft() override;
    std::string setting(const std::string& name) override;
    bool screenOutputOn() override;
    bool softKeyboardDisabled() override;
    bool softKeyboardStartsMinimized() override;
    void changeVolume(int step) override;
    void returnToMap() override;
    void restartScreensaver() override;
    void showRestartMessage(const std::string& reason) override;
    void postAppEvent(int code, intptr_t param) override;
    bool postAppEventText(int code, const std::string& text) override;
    UIDialog* createDialog(int dialogId) override;
    UIDialog* createMainMenu() override;
    UIDialog* createNavigationMenu() override;
    UIDialog* createCountryChooser() override;
    void stopDemo() override;
    bool automaticDemoApplies() override;
    uint32_t demoIdleLimit() override;
    void leaveProgram() override;
    void closeMainWindow() override;
    void endCardWait() override;
    bool phoneKeypadOnLetterKeyboard() override;
    int deviceModel() override;
    bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) override;
    bool titleOverride(std::string& title) override;
    bool customisationText(int entry, std::string& text) override;
    std::string applicationName() override;
    std::vector<std::pair<std::string, std::string>> hiddenMenuItems() override;
    std::vector<std::string> externalPrograms() override;
    std::string programFolder() override;
    void refreshMapScreen() override;
    void setDownloadPane(UIDialog* pane) override;
    void downloadPaneGone(UIDialog* pane) override;
    bool namedConfigValue(const std::string& name, std::string& value) override;
    void navigateTo(UIPoint position) override;
    void centreMapOn(UIPoint position, float scale) override;
    void setPenInputHold(bool hold) override;
    bool clockText(bool twelveHour, std::string& text) override;
    bool setSetting(const std::string& name, const std::string& value) override;
    std::string dataPath() override;
    bool startupFailed() override;
    LightState lightState() override;
    UIDialog* createMapTemplateChooser(int mode) override;
    void selectMapTemplate() override;

    bool rtl = false;
    bool keyboardDisabled = false;
    int model = 0;
    // "section/key/subkey" to value.
    std::map<std::string, std::string> oem;
    std::string title;
    std::map<int, std::string> customisation;
    std::map<std::string, std::string> settings;
    int returnsToMap = 0;
    // The edition's external programs and their folder.
    std::vector<std::string> programs;
    std::string folder;
    // The events posted with a text, in order.
    std::vector<std::pair<int, std::string>> postedTexts;
    bool penInputHeld = false;
};

}  // namespace korvel::test
