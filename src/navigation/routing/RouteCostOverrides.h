// The traffic records and blocked links a computation honours. The traffic
// feed and the road-block screens provide them; the search only asks.
#pragma once

#include <cstdint>

namespace korvel {

class MapFile;

class RouteCostOverrides {
public:
    virtual ~RouteCostOverrides() = default;

    // The travel cost of a link (31-bit id) in a map that the traffic table
    // holds; false when it holds none.
    virtual bool trafficCost(uint32_t linkId, const MapFile* map, float& cost) const = 0;
    // True when the link lies in the blocked-segment set.
    virtual bool isBlocked(uint32_t linkId, const MapFile* map) const = 0;

    bool holds(uint32_t linkId, const MapFile* map) const {
        float cost = 0;
        return isBlocked(linkId, map) || trafficCost(linkId, map, cost);
    }
};

}  // namespace korvel
