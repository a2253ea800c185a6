#include "screens/menus/NavigateMenuDialog.h"

#include "screens/ScreenId.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

// The modes the search screens open in: navigate to the result, and POIs
// by town.
constexpr int kNavigateMode = 4;
constexpr int kPoiByTownMode = 6;
constexpr int kNearMode = 8;
constexpr int kOnlineMode = 3;
constexpr int kResumeItineraryText = 366;
constexpr int kYesNo = 2;

const GridMenuTable& destinationTable() {
    static const GridMenuTable table =
        menuTable(17, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("address_book3", 58, &hostScreen<kTownSearchDialog, kNavigateMode>),
                   menuItem("books", 59, &hostScreen<kRecentDialog, kNavigateMode>),
                   menuItem("pawn_view", 61, &hostScreen<kTownSearchDialog, kPoiByTownMode>),
                   menuItem("home", NavigateMenuDialog::kHome, nullptr),
                   menuItem("heart_new", 60, &hostScreen<kFavouritesCategoriesDialog, kNavigateMode>),
                   menuItem("pawn_new", 62, &hostScreen<kPoisGroupListDialog, kNearMode>),
                   menuItem("nav_coord", 148, &hostScreen<kCoordinatesDialog, kNavigateMode>),
                   menuItem("postcode", 155, &hostScreen<kPostalCodeSearchDialog, kNavigateMode>),
                   menuItem("manage_my_itineraries", NavigateMenuDialog::kItineraries, nullptr),
                   menuItem("online_poi_search", NavigateMenuDialog::kOnlineSearch,
                            &hostScreen<kOnlineSearchListDialog, kOnlineMode>)});
    return table;
}

void onResumeAnswer(UIDialog* /*top*/, int result) {
    menuHost().onResumeItineraryAnswer(result);
}

}  // namespace

NavigateMenuDialog::NavigateMenuDialog() : GridMenuDialog(&destinationTable(), "NavigateMenuDialog", kColumns) {
    if (!menuHost().onlineAvailable()) grid()->hide(kOnlineSearch);
}

void NavigateMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Home is no choice while the route already leads there.
    const RouteMenuState route = menuHost().routeState();
    if (route.active && route.destinationName == menuText(kHomeName)) {
        grid()->hide(kHome);
    } else {
        grid()->reveal(kHome);
    }
    GridMenuDialog::layout(rect, canvas);
}

bool NavigateMenuDialog::activateItem(int commandId) {
    MenuHost& host = menuHost();
    if (commandId == kHome) {
        host.navigateHome();
        return true;
    }
    if (commandId == kItineraries) {
        const int state = host.itineraryState();
        if (state != 0 && state != 1) {
            return showDialog(
                host.createScreen(kFavouritesCategoriesDialog, MenuHost::kItinerariesScreen | kNavigateMode));
        }
        DialogStack* stack = DialogStack::current();
        if (stack == nullptr) return false;
        return showDialog(new OptionPane(*stack, kYesNo, kResumeItineraryText, onResumeAnswer, {host.itineraryName()}));
    }
    return GridMenuDialog::activateItem(commandId);
}

void NavigateMenuDialog::setActive(bool active) {
    GridMenuDialog::setActive(active);
    // Home defined from this menu: the route there starts as soon as the
    // menu is back on top.
    if (active && homeJustSet_) {
        homeJustSet_ = false;
        menuHost().navigateHome();
    }
}

void NavigateMenuDialog::onLocationChosen(UIPoint position) {
    menuHost().setHome(position);
    homeJustSet_ = true;
}

}  // namespace korvel
