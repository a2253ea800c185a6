// The road book: the maneuvers of the current route, one row each. It
// follows the route as it is driven: passed maneuvers turn grey and the
// list keeps the next one in view. Choosing a row shows its maneuver on
// the map.
#pragma once

#include "screens/ScreenId.h"
#include "screens/menus/MenuHost.h"
#include "screens/route/RoadBookEntry.h"
#include "screens/route/RouteListDialog.h"
#include "ui/DialogId.h"
#include "ui/NamedFields.h"

#include <memory>
#include <vector>

namespace korvel {

class RouteView;

class RoadBookDialog : public RouteListDialog, public NamedFields {
public:
    static constexpr int kNoDestinationText = 25;
    // The route events it follows: started, computed, instruction, and 16,
    // the selected entry's distance.
    static constexpr uint32_t kEventMask = kRouteEvents | 16;
    static constexpr uint32_t kDistanceEvent = 16;

    RoadBookDialog(const MenuContext& context, RouteMenuHost& route, RouteView* view);
    ~RoadBookDialog() override;

    const char* getClassName() const override { return "RoadBookDialog"; }
    int getDialogId() const override { return kRoadBookDialog; }
    void onShow() override;
    void handleCommand(int code) override;
    // The title: where the route leads.
    std::vector<NamedField> namedFields() const override;

    const std::vector<std::unique_ptr<RoadBookEntry>>& entries() const { return entries_; }

private:
    void buildRows(std::vector<ListItem*>& items) override;
    void clearRows() override { entries_.clear(); }
    // Greys the entries the car has passed and always scrolls to the next.
    void followCar(bool scroll) override;
    // Event 16: the selected entry's distance.
    bool onOwnEvent(uint32_t event) override;
    const RouteSegment* carSegment() const;

    std::vector<std::unique_ptr<RoadBookEntry>> entries_;
};

}  // namespace korvel
