// The route finder's view of the open maps, rebuilt whenever the map set
// changes: the adjacency of touching maps, the map of each 8-bit short id
// (the high byte of a node key) and one transit reader per map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/MapPoint.h"
#include "navigation/routing/MapAdjacency.h"
#include "navigation/routing/TransitReader.h"

namespace korvel {

class MapEntry;
class MapRegistry;

class RoutingMaps {
public:
    static constexpr uint32_t kNoNode = 0xFFFFFF;

    // Usable: opened, compatible and chosen for its countries.
    static bool isUsable(const MapEntry& entry);
    // The map's short id (first covered id), 0 when it has none below 256.
    static uint8_t shortIdOf(const MapEntry& entry);

    // Builds all three structures afresh from the registry.
    void build(const MapRegistry& registry);
    void clear();

    const MapEntry* entryForId(uint8_t shortId) const { return mapTable_[shortId]; }
    const TransitReader* readerForId(uint8_t shortId) const { return readerTable_[shortId]; }
    const MapAdjacency& adjacency() const { return adjacency_; }
    bool mapsConnected(const MapEntry& a, const MapEntry& b) const;

    // The node key of the twin node of map `shortId` at the position;
    // kNoNode when there is none or the map is `current` itself. A twin lies
    // at the very position of its node, whatever roads meet there.
    uint32_t findCrossingNode(uint8_t shortId, MapPoint position, const MapEntry* current) const;

private:
    void buildReaders();

    MapAdjacency adjacency_;
    std::array<const MapEntry*, 256> mapTable_{};
    std::array<const TransitReader*, 256> readerTable_{};
    std::vector<std::unique_ptr<TransitReader>> readers_;
};

}  // namespace korvel
