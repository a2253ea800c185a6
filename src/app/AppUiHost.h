// What the toolkit asks of the running application: its folders, settings,
// events and the end of the program. Installed by the start-up, removed by
// the shutdown.
#pragma once

#include "ui/UiHost.h"

namespace korvel {

class Application;

class AppUiHost : public UiHost {
public:
    explicit AppUiHost(Application& application) : app_(application) {}

    std::string setting(const std::string& name) override;
    bool setSetting(const std::string& name, const std::string& value) override;
    void postAppEvent(int code, intptr_t param) override;
    void closeMainWindow() override;
    void leaveProgram() override { closeMainWindow(); }
    // The folder of the installed data, where the screens find their pictures.
    std::string dataPath() override;
    std::string applicationName() override;
    std::string programFolder() override;
    bool startupFailed() override;
    bool customisationText(int entry, std::string& text) override;
    // The menus and settings pages (and the screens they reach) by dialog id.
    UIDialog* createDialog(int dialogId) override;
    void returnToMap() override;

private:
    Application& app_;
};

}  // namespace korvel
