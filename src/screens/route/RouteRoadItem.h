// The record of one road of the route in the list where the user ticks
// roads to avoid: the run of route segments on that road, its name and
// length and, when live traffic lies on its first segment, the traffic
// icon. The tick is the item's selection state.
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

    // The road runs from `road` up to, not including, `nextSegment` (null:
    // to the end of the route).
    RouteRoadItem(const RouteSegment* road, const RouteSegment* nextSegment, int32_t index, uint32_t length,
                  const TrafficEvent* traffic);

    // Takes the road, its name and length and the traffic icon; the item
    // becomes tickable again.
    void fill(const RouteSegment* road, const RouteSegment* nextSegment, int32_t index, uint32_t length,
              const TrafficEvent* traffic);
    UIRow* createRow() override;

    bool ticked() const { return selection.checked != 0; }
    // The road has been driven: it loses its tick and can no longer get one.
    void markDriven();

    const RouteSegment* road = nullptr;         // not owned
    const RouteSegment* nextSegment = nullptr;  // not owned
    int32_t index = 0;
    std::string roadName;
    uint32_t length = 0;
    std::string trafficIconName;  // "traffic_<level>", empty without traffic
    uint32_t trafficValue = 0;
    const TrafficEvent* traffic = nullptr;  // not owned
    uint8_t selectable = 1;
    uint8_t enabled = 1;
    // Some road of the list carries traffic: every row keeps a picture column.
    bool anyTraffic = false;
};

}  // namespace korvel
