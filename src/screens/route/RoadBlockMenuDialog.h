// The road block menu: the road ahead is blocked for 100, 500, 2000 or 5000
// metres, or in imperial units for 100 yards, 500 yards, 1 mile or 3 miles,
// and the route finder computes a detour around it.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/ProgramMenuDialog.h"
#include "screens/menus/RouteMenuHost.h"
#include "ui/DialogId.h"

#include <cstdint>

namespace korvel {

// An entry of the menu: its command and, per unit system, its caption and
// the metres it blocks.
struct RoadBlockEntry {
    int command;
    uint32_t metricMetres;
    const char* metricCaption;
    uint32_t imperialMetres;
    const char* imperialCaption;
};

class RoadBlockMenuDialog : public ProgramMenuDialog {
public:
    static constexpr int kBlockText = 303;
    static constexpr int kColumns = 4;

    RoadBlockMenuDialog(const MenuContext& context, RouteMenuHost& route);
    // The entries in grid order.
    static const RoadBlockEntry (&entries())[4];
    // Whether the captions are metric: "DistanceUnits" is "kph".
    static bool metric();

    const char* getClassName() const override { return "RoadBlockMenuDialog"; }
    int getDialogId() const override { return kRoadBlockMenuDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    bool activateItem(int commandId) override;

private:
    void setCaptions();

    RouteMenuHost& route_;
};

}  // namespace korvel
