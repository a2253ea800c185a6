/*
 * Builds the menu for changing the current route and turns three of its items into road-block
 * actions. layout() matches the items to the state of the route finder and the road blocks, and
 * activateItem() sends another route, traffic avoidance and the original route through onMap(),
 * which leaves for the map before acting. The remaining items are left to the base class.
 */
#include "screens/route/AlternativeRouteMenuDialog.h"

#include "navigation/routing/RouteFinder.h"
#include "navigation/traffic/RoadBlockPort.h"
#include "screens/ScreenId.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"

namespace korvel {

// This struct is the first base of the dialog, so the table is complete before its address goes to
// ProgramMenuDialog; swapping the bases would hand over an unbuilt table.
AlternativeRouteItems::AlternativeRouteItems() {
    table.header = {0, 79, 80, 68, 84, {16, 24, 32, 48, 64, 96, 128}};
    table.items = {menuItem("alternative_route", AlternativeRouteMenuDialog::kAnotherRoute),
                   menuItem("roadblock", AlternativeRouteMenuDialog::kRoadBlock, kRoadBlockMenuDialog),
                   menuItem("avoid_traffic", AlternativeRouteMenuDialog::kAvoidTraffic),
                   menuItem("calculate_original", AlternativeRouteMenuDialog::kOriginalRoute),
                   menuItem("avoid_route_part", AlternativeRouteMenuDialog::kAvoidRoads, kRouteRoadsDialog),
                   GridMenuItem{}};
}

AlternativeRouteMenuDialog::AlternativeRouteMenuDialog(const MenuContext& context, RouteMenuHost& route)
    : ProgramMenuDialog(context, &table, "AlternativeRouteMenuDialog", kColumns), route_(route) {
    if (!host().trafficFeature()) grid()->hide(kAvoidTraffic);
}

AlternativeRouteMenuDialog::~AlternativeRouteMenuDialog() {
    // The grid's cells name the items: they go before the items do.
    removeAllChildren();
    grid()->clearCells();
}

void AlternativeRouteMenuDialog::updateItems(RouteFinder* finder) {
    // A missing finder counts as having no route.
    const bool hasRoute = finder != nullptr && finder->currentRoute() != nullptr;
    const uint32_t alternative = finder != nullptr ? finder->request().alternativeIndex : 0;
    const RoadBlockPort* blocks = route_.roadBlocks();
    // The route first computed honours neither traffic nor blocks.
    const bool original = hasRoute && alternative == 0 && (blocks == nullptr || !blocks->honoursAny());
    // The item is disabled only while the original route is in use. Alternative 2 enables it, and
    // so does alternative 0 with an honoured block; alternative 0 with nothing honoured disables
    // it.
    if (IconGridButton* cell = cellByCommand(kOriginalRoute)) cell->setFlag(kFlagEnabled, !original);
    if (IconGridButton* cell = cellByCommand(kAvoidTraffic)) {
        cell->setFlag(kFlagEnabled, host().trafficOffered() && !route_.trafficDisplayBlocksAvoiding());
    }
}

void AlternativeRouteMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    RouteFinder* finder = route_.routeFinder();
    const RoadBlockPort* blocks = route_.roadBlocks();
    // Traffic already avoided: the item says so.
    const bool avoided = blocks != nullptr && blocks->honoursTrafficTable() && finder != nullptr &&
                         finder->request().alternativeIndex == 0;
    // The icon and caption are changed before the base layout so that it works with the new ones,
    // while updateItems() follows it to set flags on the cells. When the traffic table is honoured
    // but alternative 1 is chosen, the item keeps its plain look.
    for (GridMenuItem& item : table.items) {
        if (item.commandId == kAvoidTraffic) item.iconName = avoided ? "traffic_checked" : "avoid_traffic";
    }
    if (avoided) {
        setItemCaption("%s", kAvoidTraffic, {menuText(kTrafficAvoidedText)});
    } else {
        setItemCaption("%s", kAvoidTraffic, {menuText(kAvoidTraffic)});
    }
    GridMenuDialog::layout(rect, canvas);
    updateItems(finder);
}

int AlternativeRouteMenuDialog::onMap(int action) {
    host().returnToMap();
    RoadBlockPort* blocks = route_.roadBlocks();
    // The traffic stage declines while a computation runs.
    return blocks != nullptr ? blocks->handleRoadBlock(action, 0) : 0;
}

bool AlternativeRouteMenuDialog::activateItem(int commandId) {
    switch (commandId) {
        case kAvoidTraffic:
            // Only this action's answer is checked: 0 brings up the no-traffic message, by which
            // time the map is already showing. The other two actions ignore theirs.
            if (onMap(RoadBlockAction::RecomputeWithTraffic) == 0) {
                showMessagePane(stack(), kNoTrafficText);
            }
            return true;
        case kAnotherRoute:
            onMap(RoadBlockAction::NextAlternative);
            return true;
        case kOriginalRoute:
            onMap(RoadBlockAction::Reset);
            return true;
        default:
            // The road block and avoid-roads items carry a dialog id in the table and need no case
            // here.
            return GridMenuDialog::activateItem(commandId);
    }
}

}  // namespace korvel
