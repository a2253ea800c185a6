/*
 * Offers the ways to choose a destination and starts the route Home. Most items just name a search
 * screen in destinationTable; Home and the itineraries are handled in activateItem. Choosing a new
 * Home takes two calls: onLocationChosen stores the position and sets homeJustSet_, and the next
 * setActive(true) starts the route.
 */
#include "screens/menus/NavigateMenuDialog.h"

#include "core/text/RightToLeftText.h"
#include "screens/ScreenId.h"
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
constexpr int kYesNo = 2;

const GridMenuTable& destinationTable() {
    static const GridMenuTable table = menuTable(
        17, {16, 24, 32, 48, 64, 96, 128},
        {menuItem("address_book3", 58, kTownSearchDialog, kNavigateMode),
         menuItem("books", 59, kRecentDialog, kNavigateMode),
         menuItem("pawn_view", 61, kTownSearchDialog, kPoiByTownMode), menuItem("home", NavigateMenuDialog::kHome),
         menuItem("heart_new", 60, kFavouritesCategoriesDialog, kNavigateMode),
         menuItem("pawn_new", 62, kPoisGroupListDialog, kNearMode),
         menuItem("nav_coord", 148, kCoordinatesDialog, kNavigateMode),
         menuItem("postcode", 155, kPostalCodeSearchDialog, kNavigateMode),
         menuItem("manage_my_itineraries", NavigateMenuDialog::kItineraries),
         menuItem("online_poi_search", NavigateMenuDialog::kOnlineSearch, kOnlineSearchListDialog, kOnlineMode)});
    return table;
}

}  // namespace

NavigateMenuDialog::NavigateMenuDialog(const MenuContext& context, RouteMenuHost& route, ItineraryMenuHost& itinerary,
                                       PlacesMenuHost& places)
    : ProgramMenuDialog(context, &destinationTable(), "NavigateMenuDialog", kColumns),
      route_(route),
      itinerary_(itinerary),
      places_(places) {
    // Checked once, when the menu is built; layout does not look at it again, unlike the Home
    // item.
    if (!host().onlineAvailable()) grid()->hide(kOnlineSearch);
}

void NavigateMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Home is no choice while the route already leads there.
    const RouteMenuState route = route_.routeState();
    // The route state gives the destination only as a name, so Home is recognised by comparing it
    // with the language text for Home.
    if (route.active && route.destinationName == menuText(kHomeName)) {
        grid()->hide(kHome);
    } else {
        // Needed because the same menu can be laid out again after the route has ended or changed,
        // when Home must come back.
        grid()->reveal(kHome);
    }
    GridMenuDialog::layout(rect, canvas);
}

bool NavigateMenuDialog::activateItem(int commandId) {
    if (commandId == kHome) {
        places_.navigateHome();
        return true;
    }
    if (commandId == kItineraries) {
        const int state = itinerary_.itineraryState();
        // States 0 and 1 lead to the question below; any other state, such as 2, opens the
        // itineraries screen at once.
        if (state != 0 && state != 1) {
            return showDialog(stack(), host().createScreen(kFavouritesCategoriesDialog,
                                                           MenuHost::kItinerariesScreen | kNavigateMode));
        }
        // Captures the itinerary host and not the menu, so the answer does not depend on this
        // dialog still existing. The host must outlive the pane.
        auto onAnswer = [&itinerary = itinerary_](UIDialog* /*top*/, int result) {
            itinerary.onResumeItineraryAnswer(result);
        };
        // The name goes in as an argument of "%s", so a percent sign in it is not read as a
        // format.
        return showDialog(
            stack(), new OptionPane(stack(), kYesNo, "%s", onAnswer, {formatLabelledText(itinerary_.itineraryName())}));
    }
    return GridMenuDialog::activateItem(commandId);
}

void NavigateMenuDialog::setActive(bool active) {
    GridMenuDialog::setActive(active);
    // Home defined from this menu: the route there starts as soon as the
    // menu is back on top.
    if (active && homeJustSet_) {
        // Cleared before the call, so that becoming active again does not start the route a second
        // time.
        homeJustSet_ = false;
        places_.navigateHome();
    }
}

void NavigateMenuDialog::onLocationChosen(UIPoint position) {
    // Home must be stored before the flag leads to navigateHome, which takes no position of its
    // own.
    places_.setHome(position);
    homeJustSet_ = true;
}

}  // namespace korvel
