/*
 * Runs three icon menus that open the destination searches or deal with Home directly. Each one's
 * activateItem first lets offerStoreWithoutMaps take the entry, then handles its own commands and
 * leaves the rest to GridMenuDialog. When Home is not set, the find menu asks whether to set it
 * and opens the find-location menu. The place picked there comes back down the stack through
 * onLocationChosen, and the map moves to it once the find menu is active again.
 */
#include "screens/search/FindMenus.h"

#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/menus/MenuSupport.h"
#include "screens/search/AddressSearchDialog.h"
#include "screens/search/CoordinatesDialog.h"
#include "screens/search/PostalCodeSearchDialog.h"
#include "screens/search/RecentDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/TownSearchDialog.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// The tables put these numbers on the items as commands and activateItem gets them back, so they
// must differ from one another within a menu.
constexpr int kAddress = 58;
constexpr int kRecents = 59;
constexpr int kFavourites = 60;
constexpr int kPlacesInTown = 61;
constexpr int kPoisNear = 62;
constexpr int kCoordinates = 148;
constexpr int kPostalCode = 155;
constexpr int kOnlineSearch = 582;
constexpr int kYesNo = 2;
// Must not be 0, the value pendingQuestion_ starts with while no question is open.
constexpr int32_t kSetHome = 1;
constexpr int kLocationTitle = 428;
constexpr int kBackText = 97;
// The POI groups near the map centre, and the find-location menu's mode.
constexpr int kPoisNearMode = 7;
constexpr int kPoisNearLocationMode = 16;
constexpr int kPoisNearItineraryMode = 11;
constexpr int kItineraryTitle = 338;
constexpr int kHomeText = 11;

// Built on the first call and then shared by every find menu, which keeps a pointer to it. Changes
// meant for one menu belong on its grid, not here. Home carries no screen and is handled in
// FindMenuDialog::activateItem; the other items name their screen and mode.
const GridMenuTable& findTable() {
    using A = AddressSearchDialog;
    static const GridMenuTable table =
        menuTable(18, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("address_book3", kAddress, kTownSearchDialog, A::kShowMode),
                   menuItem("books", kRecents, kRecentDialog, A::kShowMode),
                   menuItem("pawn_view", kPlacesInTown, kTownSearchDialog, A::kPlacesShowMode),
                   menuItem("home", FindMenuDialog::kHome),
                   menuItem("heart_new", kFavourites, kFavouritesCategoriesDialog, A::kShowMode),
                   menuItem("pawn_new", kPoisNear, kPoisGroupListDialog, kPoisNearMode),
                   menuItem("nav_coord", kCoordinates, kCoordinatesDialog, A::kShowMode),
                   menuItem("postcode", kPostalCode, kPostalCodeSearchDialog, A::kShowMode),
                   menuItem("online_poi_search", kOnlineSearch, kOnlineSearchListDialog, A::kShowMode)});
    return table;
}

// The find-location menu opens its screens itself, in the hand-over modes.
const GridMenuTable& locationTable() {
    // These items carry nothing but their command, so an entry added here also needs a case in
    // FindLocationDialog::activateItem.
    static const GridMenuTable table = menuTable(
        kLocationTitle, {16, 24, 32, 48, 64, 96, 128},
        {menuItem("address_book3", kAddress), menuItem("books", kRecents), menuItem("pawn_view", kPlacesInTown),
         menuItem("nav_coord", kCoordinates), menuItem("heart_new", kFavourites), menuItem("pawn_new", kPoisNear),
         menuItem("postcode", kPostalCode)});
    return table;
}

// The itinerary menu's entries add a waypoint (modes 9, 10 and 11).
const GridMenuTable& itineraryTable() {
    using A = AddressSearchDialog;
    // Home has no screen here either: FindForItineraryDialog::activateItem hands its position on
    // directly.
    static const GridMenuTable table =
        menuTable(kItineraryTitle, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("address_book3", kAddress, kTownSearchDialog, A::kItineraryMode),
                   menuItem("books", kRecents, kRecentDialog, A::kItineraryMode),
                   menuItem("pawn_view", kPlacesInTown, kTownSearchDialog, A::kPlacesItineraryMode),
                   menuItem("home", FindMenuDialog::kHome),
                   menuItem("postcode", kPostalCode, kPostalCodeSearchDialog, A::kItineraryMode),
                   menuItem("pawn_new", kPoisNear, kPoisGroupListDialog, kPoisNearItineraryMode),
                   menuItem("nav_coord", kCoordinates, kCoordinatesDialog, A::kItineraryMode),
                   menuItem("heart_new", kFavourites, kFavouritesCategoriesDialog, A::kItineraryMode)});
    return table;
}

}  // namespace

// The commands in the switch need a map. Favourites, coordinates and the online search fall to the
// default and go on as usual, even without maps.
bool offerStoreWithoutMaps(const MenuContext& context, int commandId) {
    switch (commandId) {
        case FindMenuDialog::kHome:
        case kAddress:
        case kRecents:
        case kPlacesInTown:
        case kPoisNear:
        case kPostalCode:
            break;
        default:
            return false;
    }
    if (context.host.availableMapCount() > 0) return false;
    // True is returned even when no store screen could be made, so the entry then does nothing
    // instead of searching without maps.
    if (UIDialog* store = context.host.createScreen(kStoreListDialog, 0)) askInternetAccess(context.stack, store);
    return true;
}

FindMenuDialog::FindMenuDialog(const MenuContext& context, SearchHost& search, PlacesMenuHost& places)
    : ProgramMenuDialog(context, &findTable(), "FindMenuDialog", kColumns), search_(search), places_(places) {
    // Decided once, when the menu is made: a later change of availability shows in the next find
    // menu, not in this one.
    if (!host().onlineAvailable()) grid()->hide(kOnlineSearch);
}

bool FindMenuDialog::activateItem(int commandId) {
    // Home is among the commands that need a map, so without maps it leads to the store even when
    // a Home is defined.
    if (offerStoreWithoutMaps(context(), commandId)) return true;
    if (commandId != kHome) return GridMenuDialog::activateItem(commandId);
    if (homeDefined()) {
        search_.centreOn(search_.home(), AddressSearchDialog::kItemScale);
        return true;
    }
    // Noted before the question opens, so that handleCommand can match the answer to it.
    pendingQuestion_ = kSetHome;
    askWithCommand(stack(), kYesNo, kSetHomeQuestion);
    return true;
}

// A command is first tried as the answer to the open question. kSetHome opens the find-location
// menu, a negative result means an ordinary command for the base class, and any other result ends
// here.
void FindMenuDialog::handleCommand(int code) {
    const int answered = closeQuestion(code, pendingQuestion_);
    if (answered == kSetHome) {
        showDialog(stack(), new FindLocationDialog(context(), search_));
    } else if (answered < 0) {
        GridMenuDialog::handleCommand(code);
    }
}

// Home is stored at once, but the map is not moved yet, because the find-location menu is still on
// the stack above this one. The flag leaves that to setActive.
void FindMenuDialog::onLocationChosen(UIPoint position) {
    places_.setHome(position);
    homeChosen_ = true;
}

void FindMenuDialog::setActive(bool active) {
    GridMenuDialog::setActive(active);
    // Back on top after Home was picked: the map shows the new Home.
    if (active && homeChosen_) {
        // Cleared so that later activations do not move the map to Home again.
        homeChosen_ = false;
        search_.centreOn(search_.home(), AddressSearchDialog::kItemScale);
    }
}

// returnDialog_ is whatever lies on top of the stack during construction, so the menu must be
// created while its opener is still on top and before it is shown itself.
FindLocationDialog::FindLocationDialog(const MenuContext& context, SearchHost& search)
    : ProgramMenuDialog(context, &locationTable(), "FindLocationDialog", FindMenuDialog::kColumns),
      search_(search),
      returnDialog_(context.stack.top()) {}

void FindLocationDialog::onShow() {
    GridMenuDialog::onShow();
    setTitle("%s", {menuText(kLocationTitle)});
    toolBar.setRightCaption(menuText(kBackText).c_str());
}

// The searches created here get this menu as the callback target and the opener as the screen to
// return to. Favourites and the POI groups are made by the host, which is told the hand-over by
// their mode alone.
bool FindLocationDialog::activateItem(int commandId) {
    if (offerStoreWithoutMaps(context(), commandId)) return true;
    using A = AddressSearchDialog;
    switch (commandId) {
        case kAddress:
            return showDialog(stack(), new TownSearchDialog({search_, stack()}, A::kLocationMode, this, returnDialog_));
        case kPlacesInTown:
            return showDialog(stack(),
                              new TownSearchDialog({search_, stack()}, A::kPlacesLocationMode, this, returnDialog_));
        case kRecents:
            return showDialog(stack(), new RecentDialog({search_, stack()}, A::kLocationMode, this, returnDialog_));
        case kFavourites:
            return showDialog(
                stack(), host().createScreen(kFavouritesCategoriesDialog, FavouritesCategoriesDialog::kModeHandOver));
        case kPoisNear:
            return showDialog(stack(), host().createScreen(kPoisGroupListDialog, kPoisNearLocationMode));
        case kCoordinates:
            return showDialog(stack(),
                              new CoordinatesDialog({search_, stack()}, A::kLocationMode, this, returnDialog_));
        case kPostalCode:
            return showDialog(stack(),
                              new PostalCodeSearchDialog({search_, stack()}, A::kLocationMode, this, returnDialog_));
        default:
            return GridMenuDialog::activateItem(commandId);
    }
}

// Both soft keys close the menu. Other commands go straight to UIDialog, past the handling in
// GridMenuDialog.
void FindLocationDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == ENKey_Soft2) {
        stack().close(this, false);
        return;
    }
    UIDialog::handleCommand(code);
}

void FindLocationDialog::onLocationChosen(UIPoint position) {
    // The place goes to the screen that opened this menu.
    if (UIDialog* below = stack().previousOf(this)) below->onLocationChosen(position);
}

FindForItineraryDialog::FindForItineraryDialog(const MenuContext& context, SearchHost& search)
    : ProgramMenuDialog(context, &itineraryTable(), "FindForItineraryDialog", FindMenuDialog::kColumns),
      search_(search) {}

void FindForItineraryDialog::onShow() {
    GridMenuDialog::onShow();
    setTitle("%s", {menuText(kItineraryTitle)});
    toolBar.setRightCaption(menuText(kBackText).c_str());
}

// Home is checked in three steps: without maps the store is offered, without a defined Home a
// message appears and the menu stays, and otherwise the position is handed on under the caption of
// text 11.
bool FindForItineraryDialog::activateItem(int commandId) {
    if (offerStoreWithoutMaps(context(), commandId)) return true;
    if (commandId != FindMenuDialog::kHome) return GridMenuDialog::activateItem(commandId);
    if (!homeDefined()) {
        showMessagePane(stack(), kHomeNotSetText);
        return true;
    }
    const MapPoint at = search_.home();
    const bool handed = handPlaceOn({search_, stack()}, AddressSearchDialog::kItineraryMode, at, menuText(kHomeText),
                                    AddressSearchDialog::kItemScale, nullptr);
    // When the hand-over reports false, the menu closes itself; otherwise it leaves the stack as
    // handPlaceOn left it.
    if (!handed) stack().close(this, false);
    return true;
}

// As in the find-location menu, either soft key closes the menu and the rest bypasses
// GridMenuDialog.
void FindForItineraryDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == ENKey_Soft2) {
        stack().close(this, false);
        return;
    }
    UIDialog::handleCommand(code);
}

}  // namespace korvel
