// The menu that changes the current route: another route, a road block,
// avoiding the traffic on the route, back to the route first computed, or
// avoiding chosen roads.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "screens/menus/RouteMenuHost.h"
#include "ui/DialogId.h"

namespace korvel {

class RouteFinder;

// The menu's own copy of its items: the traffic item changes its look.
struct AlternativeRouteItems {
    AlternativeRouteItems();
    GridMenuTable table;
};

class AlternativeRouteMenuDialog : private AlternativeRouteItems, public ProgramMenuDialog {
public:
    static constexpr int kAnotherRoute = 289;
    static constexpr int kRoadBlock = 287;
    static constexpr int kAvoidTraffic = 288;
    static constexpr int kOriginalRoute = 290;
    static constexpr int kAvoidRoads = 304;
    static constexpr int kTrafficAvoidedText = 297;
    static constexpr int kNoTrafficText = 296;
    static constexpr int kColumns = 6;

    AlternativeRouteMenuDialog(const MenuContext& context, RouteMenuHost& route);
    ~AlternativeRouteMenuDialog() override;

    const char* getClassName() const override { return "AlternativeRouteMenuDialog"; }
    int getDialogId() const override { return kAlternativeRouteMenuDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    bool activateItem(int commandId) override;

private:
    void updateItems(RouteFinder* finder);
    // Back to the map, then the road-block action; its answer (0 when it
    // declined, as it does while a computation runs).
    int onMap(int action);

    RouteMenuHost& route_;
};

}  // namespace korvel
