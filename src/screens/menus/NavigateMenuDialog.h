// The destination menu: address, recent destinations, POI by town, Home,
// favourites, POI near, coordinates, postal code, itineraries and the
// online POI search.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ItineraryMenuHost.h"
#include "screens/menus/PlacesMenuHost.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "screens/menus/RouteMenuHost.h"
#include "ui/DialogId.h"

namespace korvel {

class NavigateMenuDialog : public ProgramMenuDialog {
public:
    static constexpr int kHome = 57;
    static constexpr int kItineraries = 337;
    static constexpr int kOnlineSearch = 582;
    // Text 11 names Home as a destination.
    static constexpr int kHomeName = 11;
    static constexpr int kColumns = 6;

    NavigateMenuDialog(const MenuContext& context, RouteMenuHost& route, ItineraryMenuHost& itinerary,
                       PlacesMenuHost& places);

    const char* getClassName() const override { return "NavigateMenuDialog"; }
    int getDialogId() const override { return kNavigateMenuDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    bool activateItem(int commandId) override;
    void setActive(bool active) override;
    void onLocationChosen(UIPoint position) override;

private:
    RouteMenuHost& route_;
    ItineraryMenuHost& itinerary_;
    PlacesMenuHost& places_;
    bool homeJustSet_ = false;
};

}  // namespace korvel
