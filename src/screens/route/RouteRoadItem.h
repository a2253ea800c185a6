// The record of one road of the route in the list where the user picks
// roads to avoid: the road's name and length and, when live traffic lies
// on it, the traffic icon.
#pragma once

#include "ui/rows/PoiRowItem.h"

#include <cstdint>
#include <string>

namespace korvel {

struct RouteSegment;
struct TrafficEvent;

class RouteRoadItem : public PoiRowItem {
public:
    // Language text (table 6) shown for a road without a name.
    static constexpr int kUnnamedRoadText = 15;

    RouteRoadItem(const RouteSegment* road, int32_t index, uint32_t length, const TrafficEvent* traffic);

    // Takes the road, its name and length and the traffic icon.
    void fill(const RouteSegment* road, int32_t index, uint32_t length, const TrafficEvent* traffic);

    const RouteSegment* road = nullptr;  // not owned
    int32_t index = 0;
    std::string roadName;
    uint32_t length = 0;
    std::string trafficIconName;  // "traffic_<level>", empty without traffic
    uint32_t trafficValue = 0;
    uint8_t selectable = 1;
    uint8_t avoided = 0;
};

}  // namespace korvel
