/*
 * Turns a route into rows of roads, greys the roads the car has reached and sends ticked ones to
 * be blocked. buildRows takes the current traffic snapshot, cuts the route into roads with
 * buildRoads and lends the items to the list, while roads_ keeps owning them. followCar later
 * marks those same items from the car's position. The commands end in applyTicks or showTraffic,
 * which both go through the traffic port and do nothing without one.
 */
#include "screens/route/RouteRoadsDialog.h"

#include "mapdata/MapFile.h"
#include "mapdata/RouteSegment.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteView.h"
#include "navigation/routing/VehicleOnRoute.h"
#include "navigation/traffic/RoadBlockPort.h"
#include "navigation/traffic/TrafficEvent.h"
#include "navigation/traffic/TrafficSnapshot.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/MenuSupport.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// A segment without a map gets 0, so neighbouring segments without a map count as one road.
uint32_t nameRefOf(const RouteSegment& segment) {
    return segment.map != nullptr ? segment.map->readElementNameRef(segment.elementId()) : 0;
}

const TrafficEvent* eventOn(const TrafficSnapshot* traffic, const RouteSegment& segment) {
    return traffic != nullptr ? traffic->eventOn(segment) : nullptr;
}

}  // namespace

RouteRoadsDialog::RouteRoadsDialog(const MenuContext& context, RouteMenuHost& route, RouteView* view,
                                   RoadBlockPort* blocks)
    : RouteListDialog(context, route, view, kRouteEvents), traffic_(blocks) {
    // The rows are built here, once traffic_ is set: while the base is still being constructed, a
    // virtual call would not reach this class's buildRows.
    buildItems();
}

RouteRoadsDialog::~RouteRoadsDialog() {
    clearItems();
}

std::vector<std::unique_ptr<RouteRoadItem>> RouteRoadsDialog::buildRoads(const Route& route,
                                                                         const TrafficSnapshot* traffic) {
    std::vector<std::unique_ptr<RouteRoadItem>> roads;
    int withTraffic = 0;
    for (const RouteSegment* first = route.head(); first != nullptr;) {
        const uint32_t name = nameRefOf(*first);
        uint32_t length = first->lengthMetres;
        const RouteSegment* next = first->next;
        // Only an event on the next segment cuts a road of the same name. With three such segments
        // of 100, 200 and 300 metres and traffic on the second, the rows are 100 and 500 metres:
        // the third joins the second.
        for (; next != nullptr && next->map == first->map && nameRefOf(*next) == name &&
               eventOn(traffic, *next) == nullptr;
             next = next->next) {
            length += next->lengthMetres;
        }
        const TrafficEvent* event = eventOn(traffic, *first);
        if (event != nullptr) ++withTraffic;
        roads.push_back(std::make_unique<RouteRoadItem>(first, next, int32_t(roads.size()), length, event));
        first = next;
    }
    // Whether any road has traffic is known only after the whole route is cut, so the flag needs a
    // second pass.
    for (auto& road : roads) road->anyTraffic = withTraffic > 0;
    return roads;
}

void RouteRoadsDialog::buildRows(std::vector<ListItem*>& items) {
    // The snapshot is kept in the member before the roads are built, because the items point at
    // its events.
    shownTraffic_ = traffic_ != nullptr ? traffic_->trafficSnapshot() : nullptr;
    roads_ = buildRoads(route(), shownTraffic_.get());
    for (const auto& road : roads_) items.push_back(road.get());
}

void RouteRoadsDialog::onShow() {
    RouteListDialog::onShow();
    const std::string title = menuText(kTitleText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
    bottomBar.setRightCaption(menuText(kApplyText).c_str());
}

void RouteRoadsDialog::followCar(bool scroll) {
    if (view_ == nullptr || view_->currentRoute() == nullptr) return;
    const std::shared_ptr<const VehicleOnRoute> guidance = view_->vehicleOnRoute();
    const RouteSegment* car = guidance->currentSegment;
    if (!guidance->following() || car == nullptr) return;
    size_t ahead = 0;
    // A road counts as driven once the car has reached its first segment, so the one it is on is
    // included. With roads starting at sequence 0, 4 and 9 and the car at 5, two are marked and
    // row 2 is scrolled to. On the last road there is nothing ahead and no scrolling.
    for (; ahead < roads_.size() && roads_[ahead]->road->sequence <= car->sequence; ++ahead) {
        roads_[ahead]->markDriven();
    }
    if (scroll && ahead < roads_.size() && !bounds_.isEmpty()) scrollToItem(int(ahead));
}

void RouteRoadsDialog::applyTicks() {
    if (traffic_ == nullptr) return;
    bool any = false;
    for (const auto& road : roads_) {
        if (!road->ticked()) continue;
        // The second argument is the first segment after the road, null for the last road.
        traffic_->setBlockedRoads(road->road, road->nextSegment);
        any = true;
    }
    if (!any) return;
    // Closing the list deletes it: only locals from here on.
    RoadBlockPort& traffic = *traffic_;
    context_.host.returnToMap();
    // Declined while a computation runs; the blocks then wait for the next.
    traffic.handleRoadBlock(RoadBlockAction::ReapplyBlocks, 0);
}

void RouteRoadsDialog::showTraffic() {
    auto* road = dynamic_cast<RouteRoadItem*>(selectedItem());
    if (traffic_ == nullptr || road == nullptr || road->traffic == nullptr) return;
    // The event is looked up again: the feed may have replaced it since the
    // list was built.
    const std::shared_ptr<const TrafficSnapshot> traffic = traffic_->trafficSnapshot();
    const TrafficEvent* current = traffic != nullptr ? traffic->eventOn(*road->road) : nullptr;
    if (current == nullptr) return;
    showDialog(context_.stack, routeHost_.createTrafficDetails(*current));
}

void RouteRoadsDialog::handleCommand(int code) {
    if (code == ENKey_Soft2) {
        applyTicks();
        return;
    }
    if (code == ENKey_Enter) {
        showTraffic();
        return;
    }
    RouteListDialog::handleCommand(code);
}

}  // namespace korvel
