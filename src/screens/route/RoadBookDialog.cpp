/*
 * Fills the route list with road book entries and keeps them in step with the car. Entries are
 * built from the route held by the base class and owned here, while the list itself sees plain
 * pointers to them. Guidance instructions grey the passed entries, the distance event refreshes
 * the selected one, and Enter hands its maneuver to the map.
 */
#include "screens/route/RoadBookDialog.h"

#include "core/text/TextFold.h"
#include "mapdata/RouteSegment.h"
#include "navigation/routing/RouteView.h"
#include "navigation/routing/VehicleOnRoute.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// The edition whose book shows the distance and time in one line.
bool editionFormat(MenuHost& host) {
    return accentFoldedEquals(host.editionName(), "Zelkor");
}

}  // namespace

RoadBookDialog::RoadBookDialog(const MenuContext& context, RouteMenuHost& route, RouteView* view)
    : RouteListDialog(context, route, view, kEventMask) {
    // Called here and not in the base constructor, because it reaches the virtual buildRows, which
    // is this class's own only from this point on.
    buildItems();
}

RoadBookDialog::~RoadBookDialog() {
    // The rows must go while this class still exists: clearItems calls the virtual clearRows,
    // which the base destructor could no longer reach.
    clearItems();
}

const RouteSegment* RoadBookDialog::carSegment() const {
    return view_ != nullptr ? view_->vehicleOnRoute()->currentSegment : nullptr;
}

void RoadBookDialog::buildRows(std::vector<ListItem*>& items) {
    entries_ = RoadBookEntry::build(route(), editionFormat(context_.host));
    const RouteSegment* car = carSegment();
    // Rows are added in the order of entries_, so an index into entries_ is also a row number;
    // followCar relies on this when it scrolls.
    for (const auto& entry : entries_) {
        entry->updateDistance(car);
        items.push_back(entry.get());
    }
}

void RoadBookDialog::onShow() {
    RouteListDialog::onShow();
    std::string title = view_ != nullptr ? view_->destinationName() : std::string();
    if (title.empty()) title = menuText(kNoDestinationText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
}

std::vector<NamedField> RoadBookDialog::namedFields() const {
    return {{"Destination", headerBar.title()}};
}

// Compares sequence numbers from the front and stops at the first maneuver not behind the car's
// segment. With maneuvers at 0, 4 and 9 and the car on 5, rows 0 and 1 turn grey and row 2 is
// scrolled to. Nothing here turns a row back; rebuilt entries start as ahead.
void RoadBookDialog::followCar(bool /*scroll*/) {
    const RouteSegment* car = carSegment();
    if (car == nullptr || entries_.empty()) return;
    size_t next = 0;
    for (; next < entries_.size(); ++next) {
        if (entries_[next]->maneuverSegment->sequence >= car->sequence) break;
        entries_[next]->ahead = false;
    }
    // Without bounds there is no scrolling yet; layout calls followCar again once they are set.
    // Past the last maneuver the list stays where it is.
    if (next < entries_.size() && !bounds_.isEmpty()) scrollToItem(int(next));
}

bool RoadBookDialog::onOwnEvent(uint32_t event) {
    if (event != kDistanceEvent) return false;
    // The cast gives null when no entry is selected; the event still counts as handled, so the
    // list is redrawn.
    if (auto* entry = dynamic_cast<RoadBookEntry*>(selectedItem())) entry->updateDistance(carSegment());
    return true;
}

void RoadBookDialog::handleCommand(int code) {
    if (code != ENKey_Enter) {
        RouteListDialog::handleCommand(code);
        return;
    }
    auto* entry = dynamic_cast<RoadBookEntry*>(selectedItem());
    if (entry == nullptr) return;
    // The start is no maneuver: the map shows none.
    routeHost_.showManeuver(entry->isStart ? nullptr : entry->maneuverSegment);
    // Closing the book deletes it: only locals from here on.
    context_.stack.closeToRoot();
    context_.host.refreshMapScreen();
}

}  // namespace korvel
