// The "about" menu: version and credits, the installed maps, the reset of
// the start-up notices and the GPS status.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "screens/settings/SettingsHost.h"
#include "ui/DialogId.h"

namespace korvel {

class AboutDialog : public ProgramMenuDialog {
public:
    // The items' commands, which are also their captions.
    static constexpr int kVersionItem = 6;
    static constexpr int kMapsItem = 69;
    static constexpr int kResetItem = 555;
    static constexpr int kGpsItem = 54;
    static constexpr int kResetQuestion = 556;

    AboutDialog(const MenuContext& context, SettingsHost& settings);

    const char* getClassName() const override { return "AboutDialog"; }
    int getDialogId() const override { return kAboutDialog; }
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;

    static const GridMenuTable& table();
    bool resetQuestionOpen() const { return pendingReset_; }

private:
    SettingsHost& settings_;
    bool pendingReset_ = false;
};

}  // namespace korvel
