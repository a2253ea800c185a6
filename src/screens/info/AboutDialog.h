// The "about" menu: version and credits, the installed maps, the reset of
// the start-up notices and the GPS status.
#pragma once

#include "screens/ScreenId.h"
#include "ui/DialogId.h"
#include "ui/grid/GridMenuDialog.h"

namespace korvel {

class AboutDialog : public GridMenuDialog {
public:
    // The items' commands, which are also their captions.
    static constexpr int kVersionItem = 6;
    static constexpr int kMapsItem = 69;
    static constexpr int kResetItem = 555;
    static constexpr int kGpsItem = 54;
    static constexpr int kResetQuestion = 556;

    AboutDialog();

    const char* getClassName() const override { return "AboutDialog"; }
    int getDialogId() const override { return kAboutDialog; }
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;

    static const GridMenuTable& table();
    bool resetQuestionOpen() const { return pendingReset_; }

private:
    bool pendingReset_ = false;
};

}  // namespace korvel
