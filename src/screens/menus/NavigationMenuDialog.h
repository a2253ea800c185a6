// The menu of an active route: destination, road book, itinerary points,
// search, alternative routes, stopping the route or the itinerary,
// settings, saving the position and refreshing traffic. Its items depend
// on the kind of guidance and on whether an itinerary is navigated.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ItineraryMenuHost.h"
#include "screens/menus/PlacesMenuHost.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "screens/menus/RouteMenuHost.h"
#include "ui/DialogId.h"

#include <cstdint>

namespace korvel {

// The four item sets.
enum class NavigationMenuSet : int {
    RoadWithItinerary = 0,
    Road = 1,
    DirectWithItinerary = 2,
    Direct = 3,
};

// The menu's own copy of its item set: the traffic item changes its icon
// and command while a traffic job runs.
struct NavigationMenuItems {
    explicit NavigationMenuItems(NavigationMenuSet set);
    GridMenuTable table;
};

class NavigationMenuDialog : private NavigationMenuItems, public ProgramMenuDialog {
public:
    static constexpr int kDestination = 52;
    static constexpr int kRoadBook = 25;
    static constexpr int kItineraryPoints = 347;
    static constexpr int kSearch = 53;
    static constexpr int kAlternativeRoute = 284;
    static constexpr int kStopItinerary = 348;
    static constexpr int kStopRoute = 75;
    static constexpr int kSettings = 55;
    static constexpr int kSavePosition = 73;
    static constexpr int kRefreshTraffic = 285;
    static constexpr int kCancelTraffic = 81;

    NavigationMenuDialog(const MenuContext& context, RouteMenuHost& route, ItineraryMenuHost& itinerary,
                         PlacesMenuHost& places, UIPoint position, NavigationMenuSet set);
    ~NavigationMenuDialog() override;
    // The menu the navigation-menu command opens: the main menu while no
    // route is followed, else this menu with the set of the guidance.
    static UIDialog* open(const MenuContext& context, RouteMenuHost& route, ItineraryMenuHost& itinerary,
                          PlacesMenuHost& places);
    static NavigationMenuSet setFor(bool directRoute, bool itineraryNavigated);
    static int columnsOf(NavigationMenuSet set);

    const char* getClassName() const override { return "NavigationMenuDialog"; }
    int getDialogId() const override { return kNavigationMenuDialog; }
    bool isGlobalMenu() const override { return true; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    bool activateItem(int commandId) override;
    void handleCommand(int code) override;

    NavigationMenuSet itemSet() const { return set_; }

private:
    void updateTrafficItem();
    void closeMenu();

    RouteMenuHost& route_;
    ItineraryMenuHost& itinerary_;
    PlacesMenuHost& places_;
    UIPoint menuPosition_;
    NavigationMenuSet set_;
};

}  // namespace korvel
