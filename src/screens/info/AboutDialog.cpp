#include "screens/info/AboutDialog.h"

#include "screens/ScreenId.h"
#include "screens/info/VersionInfoDialog.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UiHost.h"
#include "ui/grid/IconGridButton.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

constexpr int kTitle = 3;
constexpr int kYesNo = 2;

UIDialog* createGpsView() {
    return uiHost().createDialog(kGpsViewDialog);
}

// The map list needs the program's registry: the host makes it.
UIDialog* createMapList() {
    return uiHost().createDialog(kMapListDialog);
}

GridMenuItem item(const char* icon, int command, GridDialogFactory factory) {
    GridMenuItem entry;
    entry.iconName = icon;
    entry.alignment = IconGridButton::kAlignCentred;
    entry.commandId = command;
    entry.cellFactory = &IconGridButton::create;
    entry.push = 1;
    entry.dialogFactory = factory;
    return entry;
}

}  // namespace

const GridMenuTable& AboutDialog::table() {
    static const GridMenuTable kTable{
        GridMenuHeader{kTitle, 79, 80, 68, 84, {24, 32, 48, 64, 96, 128}},
        {item("information", kVersionItem, &VersionInfoDialog::create), item("earth_view", kMapsItem, &createMapList),
         item("document_info", kResetItem, nullptr), item("gps", kGpsItem, &createGpsView)},
    };
    return kTable;
}

AboutDialog::AboutDialog() : GridMenuDialog(&table(), "AboutDialog", 6) {}

bool AboutDialog::activateItem(int commandId) {
    if (commandId != kResetItem) return GridMenuDialog::activateItem(commandId);
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr) return false;
    pendingReset_ = true;
    stack->show(new OptionPane(*stack, kYesNo, kResetQuestion, [](UIDialog* top, int result) {
        if (top != nullptr) top->handleCommand(result);
    }));
    return true;
}

void AboutDialog::handleCommand(int code) {
    const bool answer = code == ENKey_Yes || code == ENKey_No;
    const bool resetting = pendingReset_;
    pendingReset_ = false;
    if (answer) {
        if (!resetting) return;
        UiHost& host = uiHost();
        if (code == ENKey_Yes) {
            // Every start-up notice comes back at the next start.
            for (const char* key :
                 {"ShowStartupWizard", "ShowLegalInfo", "ShowPrivacyStatement", "ShowLogRecordInfo"}) {
                host.setSetting(key, "true");
            }
        } else {
            host.setSetting("ShowStartupWizard", "false");
        }
        flushSettings();
        return;
    }
    GridMenuDialog::handleCommand(code);
}

}  // namespace korvel
