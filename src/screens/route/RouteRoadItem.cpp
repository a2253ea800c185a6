#include "screens/route/RouteRoadItem.h"

#include "core/text/LanguageTable.h"
#include "mapdata/MapFile.h"
#include "mapdata/RouteSegment.h"
#include "navigation/traffic/TrafficEvent.h"

namespace korvel {

RouteRoadItem::RouteRoadItem(const RouteSegment* road_, int32_t index_, uint32_t length_, const TrafficEvent* traffic) {
    fill(road_, index_, length_, traffic);
}

void RouteRoadItem::fill(const RouteSegment* road_, int32_t index_, uint32_t length_, const TrafficEvent* traffic) {
    selectable = 1;
    avoided = 0;
    road = road_;
    index = index_;
    roadName.clear();
    length = 0;
    if (road != nullptr) {
        // The name is as long as the map says, whatever its longest name.
        if (road->map == nullptr || road->map->decodeName(road->elementId(), roadName, MapFile::NameMode::FirstPart,
                                                          nullptr, nullptr, true) < 0) {
            roadName.clear();
        }
        if (roadName.empty()) roadName = getString(kUnnamedRoadText, 6);
        length = length_;
    }
    text = roadName;
    trafficIconName.clear();
    trafficValue = 0;
    if (traffic != nullptr) {
        trafficIconName = "traffic_" + std::to_string(traffic->severity);
        trafficValue = traffic->kind;
    }
}

}  // namespace korvel
