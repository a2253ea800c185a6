/*
 * Shows the six items of a fixed table as a grid and steps in where the general menu behaviour is
 * not enough. onShow takes the account caption and the title from the host, layout decides whether
 * the exit item appears, and activateItem handles the choices that need a check or a question
 * first. The exit question spans two calls: activateItem records it in pendingQuestion_, and
 * handleCommand later matches the answer against it.
 */
#include "screens/menus/MainMenuDialog.h"

#include "screens/ScreenId.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/grid/LauncherMenuDialog.h"

namespace korvel {
namespace {

constexpr size_t kTitleBytes = 256;
constexpr int kAccountResourcesText = 543;
constexpr int kAccountText = 426;
constexpr int kExitQuestionText = 98;
constexpr int kYesNo = 2;

// Built on first use and shared by all main menus. The constructor passes on its address, so it
// must outlive each dialog. The exit item names no dialog to open; activateItem handles it
// instead.
const GridMenuTable& mainMenuTable() {
    static const GridMenuTable table = menuTable(
        207, {24, 32, 48, 64, 96, 128},
        {menuItem("wheel", MainMenuDialog::kDestination, kNavigateMenuDialog),
         menuItem("my_korvel", MainMenuDialog::kAccount, kMyKorvelMenuDialog),
         menuItem("telescope", MainMenuDialog::kSearch, kFindMenuDialog), menuItem("error", MainMenuDialog::kExit),
         menuItem("wrench", MainMenuDialog::kSettings, kSettingsGroupDialog),
         menuItem("information", MainMenuDialog::kInformation, kAboutDialog)});
    return table;
}

}  // namespace

AccountCaption accountCaption(MenuHost& host) {
    // Only the exact text "1" selects the first caption; "true" or an empty value gives the
    // second.
    if (host.configText("MyKorvel", "UseResources") == "1") return {menuText(kAccountResourcesText), ""};
    return {menuText(kAccountText), applicationNameOrMissing(host)};
}

std::string configuredMenuTitle(MenuHost& host) {
    return host.menuTitle().substr(0, kTitleBytes);
}

MainMenuDialog::MainMenuDialog(const MenuContext& context)
    : ProgramMenuDialog(context, &mainMenuTable(), "MainMenuDialog", kColumns) {
    // The edition's external programs are a menu of their own behind the
    // middle button, shown only when the edition lists some.
    if (host().hasExternalPrograms()) toolBar.setMode(IconToolBar::kModeShape);
}

void MainMenuDialog::onShow() {
    const AccountCaption caption = accountCaption(host());
    setItemCaption(caption.format, kAccount, {caption.argument});
    // The title goes in as an argument, so a percent sign in it is not read as a format.
    if (const std::string title = configuredMenuTitle(host()); !title.empty()) setTitle("%s", {title});
    GridMenuDialog::onShow();
}

void MainMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // A kiosk, or a demo left to run by itself, may not be left.
    if (host().profileOption("EnableKioskMode") || host().unattendedDemo()) {
        grid()->hide(kExit);
    } else {
        // Undoes an earlier hide, since the host's answers may differ from one layout to the next.
        grid()->reveal(kExit);
    }
    GridMenuDialog::layout(rect, canvas);
    toolBar.leftButton.setFlag(kFlagVisible, false);
}

bool MainMenuDialog::activateItem(int commandId) {
    switch (commandId) {
        case kDestination:
            if (host().availableMapCount() > 0) return GridMenuDialog::activateItem(commandId);
            // Without maps the store offers them instead.
            if (UIDialog* store = host().createScreen(kStoreListDialog, 0)) askInternetAccess(stack(), store);
            return false;
        case kExit:
            pendingQuestion_ = kExitQuestion;
            askWithCommand(stack(), kYesNo, kExitQuestionText, {applicationNameOrMissing(host())});
            return true;
        default:
            return GridMenuDialog::activateItem(commandId);
    }
}

void MainMenuDialog::handleCommand(int code) {
    if (code == kCommandMiddleButton && toolBar.mode() == IconToolBar::kModeShape) {
        stack().show(new LauncherMenuDialog(stack().host(), kColumns));
        return;
    }
    // A negative result means the code did not answer the question, and the base menu gets it. A
    // non-negative result other than kExitQuestion ends here with nothing done.
    const int confirmed = closeQuestion(code, pendingQuestion_);
    if (confirmed < 0) {
        GridMenuDialog::handleCommand(code);
    } else if (confirmed == kExitQuestion) {
        host().quit();
    }
}

}  // namespace korvel
