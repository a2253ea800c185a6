/*
 * Offers four road block lengths as a grid menu and passes the chosen one to the route's road
 * block port. One table of entries drives it: the grid is built from the commands, the captions
 * are written from the texts, and a chosen command is looked up again to get its metres. The unit
 * setting is read at each of these uses and not stored.
 */
#include "screens/route/RoadBlockMenuDialog.h"

#include "navigation/traffic/RoadBlockPort.h"
#include "screens/menus/MenuSupport.h"
#include "storage/SettingsStore.h"

namespace korvel {
namespace {

// Each entry blocks what its caption says in either unit system.
constexpr RoadBlockEntry kEntries[4] = {
    {10000, 100, "100 m", 91, "100 yd"},
    {10002, 2000, "2000 m", 1609, "1 mile"},
    {10001, 500, "500 m", 457, "500 yd"},
    {10003, 5000, "5000 m", 4828, "3 miles"},
};

// The table is built on the first call and then shared by all dialogs of this class, which hold a
// pointer to it. Its items carry only picture and command; setCaptions adds the texts.
const GridMenuTable& roadBlockTable() {
    static const GridMenuTable table =
        menuTable(0, {16, 24, 32, 48, 64, 96, 128},
                  {menuItem("roadblock", kEntries[0].command), menuItem("roadblock", kEntries[1].command),
                   menuItem("roadblock", kEntries[2].command), menuItem("roadblock", kEntries[3].command)});
    return table;
}

}  // namespace

const RoadBlockEntry (&RoadBlockMenuDialog::entries())[4] {
    return kEntries;
}

bool RoadBlockMenuDialog::metric() {
    return getSettingString("DistanceUnits") == "kph";
}

RoadBlockMenuDialog::RoadBlockMenuDialog(const MenuContext& context, RouteMenuHost& route)
    : ProgramMenuDialog(context, &roadBlockTable(), "RoadBlockMenuDialog", kColumns), route_(route) {}

// Runs on every show and layout, so a changed unit setting reaches the captions without a new
// dialog.
void RoadBlockMenuDialog::setCaptions() {
    const std::string block = menuText(kBlockText);
    const bool inMetres = metric();
    for (const RoadBlockEntry& entry : kEntries) {
        setItemCaption("%s %s", entry.command, {block, inMetres ? entry.metricCaption : entry.imperialCaption});
    }
    grid()->refresh();
}

void RoadBlockMenuDialog::onShow() {
    GridMenuDialog::onShow();
    setCaptions();
}

void RoadBlockMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    GridMenuDialog::layout(rect, canvas);
    setCaptions();
}

bool RoadBlockMenuDialog::activateItem(int commandId) {
    for (const RoadBlockEntry& entry : kEntries) {
        if (entry.command != commandId) continue;
        // Command 10002 gives 2000 metres with metric units and 1609 otherwise, matching the
        // caption.
        const uint32_t metres = metric() ? entry.metricMetres : entry.imperialMetres;
        // Back on the map first, so the detour is computed from there.
        host().returnToMap();
        if (RoadBlockPort* blocks = route_.roadBlocks()) {
            blocks->handleRoadBlock(RoadBlockAction::BlockAhead, metres);
        }
        // The command counts as handled even when the route has no road block port; the menu has
        // closed by then.
        return true;
    }
    return GridMenuDialog::activateItem(commandId);
}

}  // namespace korvel
