#include "screens/search/FindMenus.h"

#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/menus/MenuHost.h"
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
#include "ui/UiHost.h"

#include <charconv>

namespace korvel {
namespace {

constexpr int kAddress = 58;
constexpr int kRecents = 59;
constexpr int kFavourites = 60;
constexpr int kPlacesInTown = 61;
constexpr int kPoisNear = 62;
constexpr int kCoordinates = 148;
constexpr int kPostalCode = 155;
constexpr int kOnlineSearch = 582;
constexpr int kYesNo = 2;
constexpr int32_t kSetHome = 1;
constexpr int kLocationTitle = 428;
constexpr int kBackText = 97;
// The POI groups near the map centre, and the find-location menu's mode.
constexpr int kPoisNearMode = 7;
constexpr int kPoisNearLocationMode = 16;
constexpr int kPoisNearItineraryMode = 11;
constexpr int kItineraryTitle = 338;
constexpr int kHomeText = 11;

template <class Screen, uint32_t Mode>
UIDialog* openScreen() {
    return new Screen(Mode, nullptr, nullptr);
}

const GridMenuTable& findTable() {
    using A = AddressSearchDialog;
    static const GridMenuTable table =
        menuTable(18, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("address_book3", kAddress, &openScreen<TownSearchDialog, A::kShowMode>),
                   menuItem("books", kRecents, &openScreen<RecentDialog, A::kShowMode>),
                   menuItem("pawn_view", kPlacesInTown, &openScreen<TownSearchDialog, A::kPlacesShowMode>),
                   menuItem("home", FindMenuDialog::kHome, nullptr),
                   menuItem("heart_new", kFavourites, &hostScreen<kFavouritesCategoriesDialog, A::kShowMode>),
                   menuItem("pawn_new", kPoisNear, &hostScreen<kPoisGroupListDialog, kPoisNearMode>),
                   menuItem("nav_coord", kCoordinates, &hostScreen<kCoordinatesDialog, A::kShowMode>),
                   menuItem("postcode", kPostalCode, &hostScreen<kPostalCodeSearchDialog, A::kShowMode>),
                   menuItem("online_poi_search", kOnlineSearch, &hostScreen<kOnlineSearchListDialog, A::kShowMode>)});
    return table;
}

// The find-location menu opens its screens itself, in the hand-over modes.
const GridMenuTable& locationTable() {
    static const GridMenuTable table =
        menuTable(kLocationTitle, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("address_book3", kAddress, nullptr), menuItem("books", kRecents, nullptr),
                   menuItem("pawn_view", kPlacesInTown, nullptr), menuItem("nav_coord", kCoordinates, nullptr),
                   menuItem("heart_new", kFavourites, nullptr), menuItem("pawn_new", kPoisNear, nullptr),
                   menuItem("postcode", kPostalCode, nullptr)});
    return table;
}

// The itinerary menu's entries add a waypoint (modes 9, 10 and 11).
const GridMenuTable& itineraryTable() {
    using A = AddressSearchDialog;
    static const GridMenuTable table =
        menuTable(kItineraryTitle, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("address_book3", kAddress, &openScreen<TownSearchDialog, A::kItineraryMode>),
                   menuItem("books", kRecents, &openScreen<RecentDialog, A::kItineraryMode>),
                   menuItem("pawn_view", kPlacesInTown, &openScreen<TownSearchDialog, A::kPlacesItineraryMode>),
                   menuItem("home", FindMenuDialog::kHome, nullptr),
                   menuItem("postcode", kPostalCode, &openScreen<PostalCodeSearchDialog, A::kItineraryMode>),
                   menuItem("pawn_new", kPoisNear, &hostScreen<kPoisGroupListDialog, kPoisNearItineraryMode>),
                   menuItem("nav_coord", kCoordinates, &openScreen<CoordinatesDialog, A::kItineraryMode>),
                   menuItem("heart_new", kFavourites, &hostScreen<kFavouritesCategoriesDialog, A::kItineraryMode>)});
    return table;
}

bool settingNumber(const char* key, long& value) {
    const std::string text = uiHost().setting(key);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

MapPoint home() {
    long x = 0, y = 0;
    settingNumber("HomeX", x);
    settingNumber("HomeY", y);
    return {int32_t(x), int32_t(y)};
}

}  // namespace

bool offerStoreWithoutMaps(int commandId) {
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
    if (menuHost().availableMapCount() > 0) return false;
    DialogStack* stack = DialogStack::current();
    UIDialog* store = menuHost().createScreen(kStoreListDialog, 0);
    if (stack != nullptr && store != nullptr) askInternetAccess(*stack, store);
    return true;
}

FindMenuDialog::FindMenuDialog() : GridMenuDialog(&findTable(), "FindMenuDialog", kColumns) {
    if (!menuHost().onlineAvailable()) grid()->hide(kOnlineSearch);
}

bool FindMenuDialog::activateItem(int commandId) {
    if (offerStoreWithoutMaps(commandId)) return true;
    if (commandId != kHome) return GridMenuDialog::activateItem(commandId);
    if (homeDefined()) {
        searchHost().centreOn(home(), AddressSearchDialog::kItemScale);
        return true;
    }
    pendingQuestion_ = kSetHome;
    askWithCommand(kYesNo, kSetHomeQuestion);
    return true;
}

void FindMenuDialog::handleCommand(int code) {
    const int answered = closeQuestion(code, pendingQuestion_);
    if (answered == kSetHome) {
        showDialog(new FindLocationDialog());
    } else if (answered < 0) {
        GridMenuDialog::handleCommand(code);
    }
}

void FindMenuDialog::onLocationChosen(UIPoint position) {
    menuHost().setHome(position);
    homeChosen_ = true;
}

void FindMenuDialog::setActive(bool active) {
    GridMenuDialog::setActive(active);
    // Back on top after Home was picked: the map shows the new Home.
    if (active && homeChosen_) {
        homeChosen_ = false;
        searchHost().centreOn(home(), AddressSearchDialog::kItemScale);
    }
}

FindLocationDialog::FindLocationDialog()
    : GridMenuDialog(&locationTable(), "FindLocationDialog", FindMenuDialog::kColumns) {
    if (DialogStack* stack = DialogStack::current(); stack != nullptr) returnDialog_ = stack->top();
}

void FindLocationDialog::onShow() {
    GridMenuDialog::onShow();
    setTitle("%s", {menuText(kLocationTitle)});
    toolBar.setRightCaption(menuText(kBackText).c_str());
}

bool FindLocationDialog::activateItem(int commandId) {
    if (offerStoreWithoutMaps(commandId)) return true;
    using A = AddressSearchDialog;
    switch (commandId) {
        case kAddress:
            return showDialog(new TownSearchDialog(A::kLocationMode, this, returnDialog_));
        case kPlacesInTown:
            return showDialog(new TownSearchDialog(A::kPlacesLocationMode, this, returnDialog_));
        case kRecents:
            return showDialog(new RecentDialog(A::kLocationMode, this, returnDialog_));
        case kFavourites:
            return showDialog(FavouritesCategoriesDialog::createForMode14(this, returnDialog_));
        case kPoisNear:
            return showDialog(menuHost().createScreen(kPoisGroupListDialog, kPoisNearLocationMode));
        case kCoordinates:
            return showDialog(new CoordinatesDialog(A::kLocationMode, this, returnDialog_));
        case kPostalCode:
            return showDialog(new PostalCodeSearchDialog(A::kLocationMode, this, returnDialog_));
        default:
            return GridMenuDialog::activateItem(commandId);
    }
}

void FindLocationDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == ENKey_Soft2) {
        if (DialogStack* stack = DialogStack::current(); stack != nullptr) stack->close(this, false);
        return;
    }
    UIDialog::handleCommand(code);
}

void FindLocationDialog::onLocationChosen(UIPoint position) {
    // The place goes to the screen that opened this menu.
    DialogStack* stack = DialogStack::current();
    UIDialog* below = stack != nullptr ? stack->previousOf(this) : nullptr;
    if (below != nullptr) below->onLocationChosen(position);
}

FindForItineraryDialog::FindForItineraryDialog()
    : GridMenuDialog(&itineraryTable(), "FindForItineraryDialog", FindMenuDialog::kColumns) {}

void FindForItineraryDialog::onShow() {
    GridMenuDialog::onShow();
    setTitle("%s", {menuText(kItineraryTitle)});
    toolBar.setRightCaption(menuText(kBackText).c_str());
}

bool FindForItineraryDialog::activateItem(int commandId) {
    if (offerStoreWithoutMaps(commandId)) return true;
    if (commandId != FindMenuDialog::kHome) return GridMenuDialog::activateItem(commandId);
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr) return true;
    if (!homeDefined()) {
        showMessagePane(*stack, kHomeNotSetText);
        return true;
    }
    const MapPoint at = home();
    const bool handed = handPlaceOn(AddressSearchDialog::kItineraryMode, at, menuText(kHomeText),
                                    AddressSearchDialog::kItemScale, nullptr);
    if (!handed) stack->close(this, false);
    return true;
}

void FindForItineraryDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == ENKey_Soft2) {
        if (DialogStack* stack = DialogStack::current(); stack != nullptr) stack->close(this, false);
        return;
    }
    UIDialog::handleCommand(code);
}

}  // namespace korvel
