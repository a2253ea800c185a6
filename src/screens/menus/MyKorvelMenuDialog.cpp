/*
 * Turns the items of the user's own menu into screens, an upload and a question. accountTable
 * supplies the items; activateItem handles those that need more than a plain screen and leaves the
 * rest to the grid menu, which gets their screens through ProgramMenuDialog. The account item can
 * take two steps: it notes its question in pendingQuestion_ and asks, and handleCommand opens the
 * screen when Yes comes back.
 */
#include "screens/menus/MyKorvelMenuDialog.h"

#include "screens/ScreenId.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

constexpr int kAccountQuestionText = 324;
constexpr int kYesNo = 2;
// The favourites screen's modes: editing and sharing favourites, managing
// itineraries.
constexpr int kEditingMode = 13;
constexpr int kItineraryMode = MenuHost::kItinerariesScreen | 1;

const GridMenuTable& accountTable() {
    // Built on first use and shared by all instances of the menu. An item listed without a screen
    // id needs its own case in activateItem.
    static const GridMenuTable table = menuTable(
        0, {16, 24, 32, 48, 64, 96, 128},
        {menuItem("catalog", MyKorvelMenuDialog::kCatalogue),
         menuItem("heart_edit_menu", MyKorvelMenuDialog::kEditFavourites, kFavouritesCategoriesDialog, kEditingMode),
         menuItem("community", MyKorvelMenuDialog::kCommunity), menuItem("home", MyKorvelMenuDialog::kHome),
         menuItem("manage_my_itineraries", MyKorvelMenuDialog::kItineraries),
         menuItem("my_account", MyKorvelMenuDialog::kAccount, kCommunityRegistrationInfoDialog),
         menuItem("add_voices", MyKorvelMenuDialog::kVoices), menuItem("export", MyKorvelMenuDialog::kSendTrackLogs)});
    return table;
}

}  // namespace

MyKorvelMenuDialog::MyKorvelMenuDialog(const MenuContext& context, PlacesMenuHost& places, CommunityMenuHost& community)
    : ProgramMenuDialog(context, &accountTable(), kMenuName, kColumns), places_(places), community_(community) {
    hidePlaceholder(kPlaceholderIcon);
    const AccountCaption caption = accountCaption(host());
    setTitle(caption.format, {caption.argument});
    // kHomeDefined serves as a text number here, while activateItem accepts it as a command with
    // the same effect as kHome.
    if (homeDefined()) setItemCaption("%s", kHome, {menuText(kHomeDefined)});
}

void MyKorvelMenuDialog::showOnline(int dialogId) {
    // The screen is created before the question is asked and handed over with it; when the host
    // returns none, nothing is asked.
    if (UIDialog* dialog = host().createScreen(dialogId, 0)) askInternetAccess(stack(), dialog);
}

bool MyKorvelMenuDialog::activateItem(int commandId) {
    MenuHost& host = this->host();
    switch (commandId) {
        case kCatalogue:
            showOnline(kStoreListDialog);
            return true;
        case kCommunity:
            showOnline(kCommunityDialog);
            return true;
        case kVoices:
            showOnline(kNetVoiceListDialog);
            return true;
        case kAccount:
            if (!community_.hasCommunityClient()) return false;
            // Without credentials there is nothing to confirm, so the item takes the ordinary path
            // with the screen its table entry names.
            if (!community_.communityHasCredentials()) return GridMenuDialog::activateItem(commandId);
            // Set before asking, because handleCommand recognises the answer only by this value.
            pendingQuestion_ = kAccountQuestion;
            askWithCommand(stack(), kYesNo, kAccountQuestionText, {"<br>"});
            return true;
        case kSendTrackLogs:
            community_.uploadTrackLogs();
            return true;
        case kItineraries:
            return showDialog(stack(), host.createScreen(kFavouritesCategoriesDialog, kItineraryMode));
        case kHome:
        case kHomeDefined:
            return showDialog(stack(), host.createScreen(kFindLocationDialog, 0));
        default:
            return GridMenuDialog::activateItem(commandId);
    }
}

void MyKorvelMenuDialog::handleCommand(int code) {
    // Yes, No and Cancel end here even when no question is open: pending is then 0, the result is
    // 0 and neither branch runs. Only a result of -1 passes the command on to the grid menu.
    const int confirmed = closeQuestion(code, pendingQuestion_);
    if (confirmed < 0) {
        GridMenuDialog::handleCommand(code);
    } else if (confirmed == kAccountQuestion) {
        showDialog(stack(), host().createScreen(kCommunityRegistrationInfoDialog, 0));
    }
}

void MyKorvelMenuDialog::onLocationChosen(UIPoint position) {
    places_.setHome(position);
    setItem428Caption();
}

}  // namespace korvel
