// What one computation honours of the traffic table and the blocked-segment
// set: either, both or none. The route request points at it; the tables are
// changed only while no computation that honours them runs.
#pragma once

#include "navigation/routing/RouteCostOverrides.h"
#include "navigation/traffic/BlockedSegmentSet.h"
#include "navigation/traffic/TrafficTable.h"

namespace korvel {

class HonouredCosts : public RouteCostOverrides {
public:
    bool trafficCost(uint32_t linkId, const MapFile* map, float& cost) const override {
        const TrafficEvent* event = traffic ? traffic->find(LinkKey{linkId & 0x7FFFFFFF, map}) : nullptr;
        if (event) cost = event->cost;
        return event != nullptr;
    }
    bool isBlocked(uint32_t linkId, const MapFile* map) const override {
        return blocked && blocked->contains(LinkKey{linkId & 0x7FFFFFFF, map});
    }
    bool any() const { return traffic || blocked; }

    const TrafficTable* traffic = nullptr;
    const BlockedSegmentSet* blocked = nullptr;
};

}  // namespace korvel
