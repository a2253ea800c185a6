/*
 * Shows the commands for a route being followed, chosen by the kind of guidance and by whether an
 * itinerary is navigated. open reads the route state, setFor turns it into a set, and commandsOf
 * and navigationItem fill the menu's own table from that set. Each layout then adapts the items to
 * the current route and traffic state before the grid menu places them. activateItem runs the
 * commands that act on the route, itinerary, places or traffic hosts, and leaves plain screens to
 * the grid menu.
 */
#include "screens/menus/NavigationMenuDialog.h"

#include "screens/ScreenId.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <vector>

namespace korvel {
namespace {

constexpr int kExitQuestionText = 98;
constexpr int kYesNo = 2;
constexpr int kItineraryListMode = 12;

GridMenuItem navigationItem(int command) {
    switch (command) {
        case NavigationMenuDialog::kDestination:
            return menuItem("wheel", command, kNavigateMenuDialog);
        case NavigationMenuDialog::kRoadBook:
            return menuItem("scroll_view", command);
        case NavigationMenuDialog::kItineraryPoints:
            return menuItem("manage_my_itineraries", command);
        case NavigationMenuDialog::kSearch:
            return menuItem("telescope", command, kFindMenuDialog);
        case NavigationMenuDialog::kAlternativeRoute:
            return menuItem("alternative_route", command, kAlternativeRouteMenuDialog);
        case NavigationMenuDialog::kStopItinerary:
            return menuItem("itinerary_stop", command);
        case NavigationMenuDialog::kStopRoute:
            return menuItem("navigation_stop", command);
        case NavigationMenuDialog::kSettings:
            return menuItem("wrench", command, kSettingsGroupDialog);
        case NavigationMenuDialog::kSavePosition:
            return menuItem("heart_new", command);
        // Any number without a case becomes the traffic item, whatever was passed in, so a new
        // command needs its own case above.
        default:
            return menuItem("update_traffic", NavigationMenuDialog::kRefreshTraffic);
    }
}

const std::vector<int>& commandsOf(NavigationMenuSet set) {
    using D = NavigationMenuDialog;
    static const std::vector<int> sets[] = {
        {D::kDestination, D::kRoadBook, D::kItineraryPoints, D::kSearch, D::kAlternativeRoute, D::kStopItinerary,
         D::kSettings, D::kSavePosition, D::kRefreshTraffic},
        {D::kDestination, D::kRoadBook, D::kSearch, D::kAlternativeRoute, D::kSettings, D::kStopRoute, D::kSavePosition,
         D::kRefreshTraffic},
        {D::kDestination, D::kItineraryPoints, D::kSearch, D::kStopItinerary, D::kSettings, D::kSavePosition},
        {D::kDestination, D::kStopRoute, D::kSearch, D::kSavePosition, D::kSettings},
    };
    // The enum value is the index, so the lists must stay in the order of NavigationMenuSet:
    // Direct is 3 and picks the last list, with five commands.
    return sets[int(set)];
}

// The answer goes to onQuitAnswer of the dialog then on top, not to handleCommand, and a result of
// 0 is passed on too.
void onExitAnswer(UIDialog* top, int result) {
    if (top != nullptr) top->onQuitAnswer(result);
}

}  // namespace

NavigationMenuItems::NavigationMenuItems(NavigationMenuSet set) {
    table.header = {207, 56, 56, 68, 84, {16, 24, 32, 48, 64, 96, 128}};
    for (int command : commandsOf(set)) table.items.push_back(navigationItem(command));
    // The empty item ends the table, as in menuTable; real items must be added before it.
    table.items.push_back(GridMenuItem{});
}

// NavigationMenuItems is the first base class, so its table is complete when ProgramMenuDialog
// receives the address, and it is destroyed only after that base. Swapping the bases would break
// both.
NavigationMenuDialog::NavigationMenuDialog(const MenuContext& context, RouteMenuHost& route,
                                           ItineraryMenuHost& itinerary, PlacesMenuHost& places, UIPoint position,
                                           NavigationMenuSet set)
    : NavigationMenuItems(set),
      ProgramMenuDialog(context, &table, "NavigationMenuDialog", columnsOf(set)),
      route_(route),
      itinerary_(itinerary),
      places_(places),
      menuPosition_(position),
      set_(set) {
    if (!host().trafficFeature()) grid()->hide(kRefreshTraffic);
    // In landscape the first set puts search before the itinerary points and,
    // with traffic, the traffic item before saving the position.
    if (set == NavigationMenuSet::RoadWithItinerary) {
        // The numbers are positions in the first list of commandsOf: 2 is the itinerary points, 3
        // search, 4 alternative routes, 7 saving the position and 8 traffic. So 0, 1, 3, 4, 2
        // moves the itinerary points behind search and alternative routes. A change to that list
        // must be followed here.
        grid()->landscapeOrder = host().trafficFeature() ? std::vector<int>{0, 1, 3, 4, 2, 5, 6, 8, 7}
                                                         : std::vector<int>{0, 1, 3, 4, 2, 5, 6, 7, 8};
    }
}

NavigationMenuDialog::~NavigationMenuDialog() {
    // The grid's cells name the items: they go before the items do.
    removeAllChildren();
    grid()->clearCells();
}

NavigationMenuSet NavigationMenuDialog::setFor(bool directRoute, bool itineraryNavigated) {
    if (directRoute) return itineraryNavigated ? NavigationMenuSet::DirectWithItinerary : NavigationMenuSet::Direct;
    return itineraryNavigated ? NavigationMenuSet::RoadWithItinerary : NavigationMenuSet::Road;
}

int NavigationMenuDialog::columnsOf(NavigationMenuSet set) {
    return set == NavigationMenuSet::RoadWithItinerary ? 6 : 4;
}

UIDialog* NavigationMenuDialog::open(const MenuContext& context, RouteMenuHost& route, ItineraryMenuHost& itinerary,
                                     PlacesMenuHost& places) {
    const RouteMenuState state = route.routeState();
    if (!state.active) return new MainMenuDialog(context);
    // The map centre is taken now and kept in menuPosition_, so saving the position later uses the
    // place shown when the menu was opened.
    return new NavigationMenuDialog(context, route, itinerary, places, route.mapCentre(),
                                    setFor(state.directRoute, state.itineraryNavigated));
}

void NavigationMenuDialog::onShow() {
    // An empty configured title leaves the one from the table header in place.
    if (const std::string title = configuredMenuTitle(host()); !title.empty()) setTitle("%s", {title});
    GridMenuDialog::onShow();
}

void NavigationMenuDialog::updateTrafficItem() {
    MenuHost& host = this->host();
    for (GridMenuItem& entry : table.items) {
        // One entry switches between the two commands, and the last layout may have left it with
        // either, so both are looked for.
        if (entry.commandId != kRefreshTraffic && entry.commandId != kCancelTraffic) continue;
        // Revealed under its old id, before the id changes. When a job has just started, 285 is
        // revealed, the entry becomes 81, and any hiding below uses 81.
        grid()->reveal(entry.commandId);
        const bool running = route_.trafficJobRunning();
        entry.commandId = running ? kCancelTraffic : kRefreshTraffic;
        entry.iconName = running ? "cancel_update_traffic" : "update_traffic";
        if (!host.trafficFeature() || !host.trafficOn() || !host.onlineAvailable()) grid()->hide(entry.commandId);
    }
}

void NavigationMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    MenuHost& host = this->host();
    updateTrafficItem();
    // While a route is computed, or a detour replaces it, the route's own
    // items wait for the next layout.
    const RouteMenuState route = route_.routeState();
    for (int command : {kAlternativeRoute, kDestination, kRoadBook}) {
        // Either condition hides all three items; search, settings and the stop commands are not
        // touched.
        if (route.computing || route.roadBlockRoute) {
            grid()->hide(command);
        } else {
            grid()->reveal(command);
        }
    }
    GridMenuDialog::layout(rect, canvas);
    // Done after the grid menu's layout, so that nothing it does to the button can bring it back.
    if (host.profileOption("EnableKioskMode") || host.unattendedDemo()) {
        toolBar.leftButton.setFlag(kFlagVisible, false);
    }
}

void NavigationMenuDialog::closeMenu() {
    // Callers do this last and then only return, because the menu may no longer exist afterwards.
    stack().close(this, false);
}

bool NavigationMenuDialog::activateItem(int commandId) {
    MenuHost& host = this->host();
    switch (commandId) {
        case kRoadBook:
            // Without a route the test stops here: no screen is created and the item reports
            // false.
            return route_.routeState().routeExists && showDialog(stack(), host.createScreen(kRoadBookDialog, 0));
        case kStopRoute:
            route_.cancelRoute();
            closeMenu();
            return true;
        case kStopItinerary:
            // The itinerary and the route belong to different hosts, so each is ended by its own
            // call, and both before the menu closes.
            itinerary_.stopItinerary();
            route_.cancelRoute();
            closeMenu();
            return true;
        case kRefreshTraffic:
            // A running job is not started twice, but the menu reacts the same either way, as if
            // the second soft key had been pressed. The call names GridMenuDialog and so skips
            // this class's own handleCommand.
            if (!route_.trafficJobRunning()) host.refreshTraffic(true);
            GridMenuDialog::handleCommand(ENKey_Soft2);
            return true;
        case kItineraryPoints:
            return showDialog(stack(), host.createScreen(kItineraryListDialog, kItineraryListMode));
        case kSavePosition:
            places_.saveFavouriteAt(menuPosition_);
            return true;
        // Destination, search, alternative routes and settings arrive here; their screens are
        // named in navigationItem.
        default:
            return GridMenuDialog::activateItem(commandId);
    }
}

void NavigationMenuDialog::handleCommand(int code) {
    if (code == ENKey_Soft1) {
        showDialog(stack(), new OptionPane(stack(), kYesNo, kExitQuestionText, onExitAnswer,
                                           {applicationNameOrMissing(host())}));
        // Returning keeps the key from the grid menu, which would otherwise handle it as well.
        return;
    }
    GridMenuDialog::handleCommand(code);
}

}  // namespace korvel
