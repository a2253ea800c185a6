/*
 * Holds what one row of the avoidable roads list shows and whether it can be ticked. The
 * constructor and any later refill share one path that resets the tick state and derives the name,
 * length and traffic icon afresh. Segments and traffic are only pointed to, so they must outlive
 * the item.
 */
#include "screens/route/RouteRoadItem.h"

#include "core/text/LanguageTable.h"
#include "mapdata/MapFile.h"
#include "mapdata/RouteSegment.h"
#include "navigation/traffic/TrafficEvent.h"
#include "screens/route/RouteRoadRowRenderer.h"

namespace korvel {

RouteRoadItem::RouteRoadItem(const RouteSegment* road_, const RouteSegment* next, int32_t index_, uint32_t length_,
                             const TrafficEvent* traffic_) {
    fill(road_, next, index_, length_, traffic_);
}

// An item can be refilled for another road, so old values are cleared first. A null road leaves an
// empty name and length 0; anyTraffic is not touched.
void RouteRoadItem::fill(const RouteSegment* road_, const RouteSegment* next, int32_t index_, uint32_t length_,
                         const TrafficEvent* traffic_) {
    selectable = 1;
    enabled = 1;
    selection = SelectionState{};
    road = road_;
    nextSegment = next;
    index = index_;
    roadName.clear();
    length = 0;
    if (road != nullptr) {
        // The name is as long as the map says, whatever its longest name.
        if (road->map == nullptr || road->map->decodeName(road->elementId(), roadName, MapFile::NameMode::FirstPart,
                                                          nullptr, nullptr, true) < 0) {
            // A failed decode may leave part of a name behind; clearing it lets the unnamed road
            // text take over.
            roadName.clear();
        }
        if (roadName.empty()) roadName = getString(kUnnamedRoadText, 6);
        length = length_;
    }
    text = roadName;
    traffic = traffic_;
    trafficIconName.clear();
    trafficValue = 0;
    if (traffic != nullptr) {
        // Severity 3 gives "traffic_3", which the row uses to pick its picture.
        trafficIconName = "traffic_" + std::to_string(traffic->severity);
        trafficValue = traffic->kind;
    }
}

// Clearing the selection also drops the tick. Only fill makes the road tickable again.
void RouteRoadItem::markDriven() {
    enabled = 0;
    selectable = 0;
    selection = SelectionState{};
}

UIRow* RouteRoadItem::createRow() {
    return new RouteRoadRowRenderer(this);
}

}  // namespace korvel
