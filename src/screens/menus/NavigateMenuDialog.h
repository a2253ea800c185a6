// The destination menu: address, recent destinations, POI by town, Home,
// favourites, POI near, coordinates, postal code, itineraries and the
// online POI search.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ProgramMenuDialog.h"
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

    explicit NavigateMenuDialog(const MenuContext& context);

    const char* getClassName() const override { return "NavigateMenuDialog"; }
    int getDialogId() const override { return kNavigateMenuDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    bool activateItem(int commandId) override;
    void setActive(bool active) override;
    void onLocationChosen(UIPoint position) override;

    bool homeJustSet() const { return homeJustSet_; }

private:
    bool homeJustSet_ = false;
};

}  // namespace korvel
