/*
 * Builds a four-item icon menu from a static table and handles one item, the reset, itself.
 * Activating it opens a yes/no question, and the answer returns as a command to handleCommand,
 * which passes it to the settings host. pendingReset_ joins the two steps; other items and
 * commands go to GridMenuDialog.
 */
#include "screens/info/AboutDialog.h"

#include "screens/ScreenId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/grid/IconGridButton.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

constexpr int kTitle = 3;
constexpr int kYesNo = 2;

// An item that opens the screen of that dialog id through the menu host.
GridMenuItem item(const char* icon, int command, int screenId) {
    GridMenuItem entry;
    entry.iconName = icon;
    entry.alignment = IconGridButton::kAlignCentred;
    entry.commandId = command;
    entry.cellFactory = &IconGridButton::create;
    entry.push = 1;
    entry.screenId = screenId;
    return entry;
}

}  // namespace

const GridMenuTable& AboutDialog::table() {
    // Built on the first call and kept, so the pointer the constructor hands to the base stays
    // valid.
    static const GridMenuTable kTable{
        GridMenuHeader{kTitle, 79, 80, 68, 84, {24, 32, 48, 64, 96, 128}},
        {item("information", kVersionItem, kVersionInfoDialog), item("earth_view", kMapsItem, kMapListDialog),
         item("document_info", kResetItem, 0), item("gps", kGpsItem, kGpsViewDialog)},
    };
    return kTable;
}

AboutDialog::AboutDialog(const MenuContext& context, SettingsHost& settings)
    : ProgramMenuDialog(context, &table(), "AboutDialog", 6), settings_(settings) {}

bool AboutDialog::activateItem(int commandId) {
    if (commandId != kResetItem) return GridMenuDialog::activateItem(commandId);
    pendingReset_ = true;
    stack().show(new OptionPane(stack(), kYesNo, kResetQuestion, [](UIDialog* top, int result) {
        if (top != nullptr) top->handleCommand(result);
    }));
    return true;
}

void AboutDialog::handleCommand(int code) {
    const bool answer = code == ENKey_Yes || code == ENKey_No;
    // A No reaches the settings as well, as false. The flag is cleared for every code, so a Yes
    // that arrives without an open question is swallowed and resets nothing.
    const bool resetting = pendingReset_;
    pendingReset_ = false;
    if (answer) {
        if (resetting) settings_.resetStartupNotices(code == ENKey_Yes);
        return;
    }
    GridMenuDialog::handleCommand(code);
}

}  // namespace korvel
