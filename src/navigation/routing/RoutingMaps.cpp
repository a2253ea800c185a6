/*
 * Answers for the route finder which open map an 8-bit id stands for and where one map joins the
 * next. A build first empties everything, then fills the adjacency and the id table in one pass
 * over the registry, and last derives the readers from the finished id table. The tables hold
 * plain pointers to registry entries, so they have to be rebuilt or cleared before such an entry
 * goes away.
 */
#include "navigation/routing/RoutingMaps.h"

#include <algorithm>
#include <new>

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/RoadGraphSection.h"

namespace korvel {

bool RoutingMaps::isUsable(const MapEntry& entry) {
    return entry.mapFile && entry.routeGraph && entry.hasFlags(MapFlags::Compatible | MapFlags::Chosen);
}

uint8_t RoutingMaps::shortIdOf(const MapEntry& entry) {
    if (!entry.mapFile || entry.mapFile->countries().empty()) return 0;
    // Only the first country counts: an id such as 300 does not fit the key's high byte and gives
    // 0, like a map without countries.
    const uint16_t id = entry.mapFile->countries().front();
    return id < 256 ? static_cast<uint8_t>(id) : 0;
}

void RoutingMaps::clear() {
    adjacency_ = MapAdjacency();
    mapTable_.fill(nullptr);
    readerTable_.fill(nullptr);
    readers_.clear();
}

void RoutingMaps::build(const MapRegistry& registry) {
    // Both tables are rebuilt whole, so that no id of a map that went away
    // stays usable.
    clear();
    for (int i = 0; i < registry.count(); ++i) {
        const MapEntry* entry = registry.entry(i);
        if (!entry || !isUsable(*entry)) continue;
        adjacency_.addMap(entry->registryIndex);
        for (uint16_t id : entry->mapFile->neighbourCountries()) {
            const MapEntry* neighbour = registry.findMapByCountry(id);
            if (neighbour && neighbour != entry && isUsable(*neighbour))
                adjacency_.addEdge(entry->registryIndex, neighbour->registryIndex);
        }
        // Id 0 stays out of the table. When two usable maps cover the same id, the later registry
        // entry takes it.
        for (uint16_t id : entry->mapFile->countries())
            if (id > 0 && id < 256) mapTable_[id] = entry;
    }
    buildReaders();
}

void RoutingMaps::buildReaders() {
    for (size_t id = 0; id < mapTable_.size(); ++id) {
        const MapEntry* entry = mapTable_[id];
        if (!entry || readerTable_[id]) continue;
        std::unique_ptr<TransitReader> reader(new (std::nothrow) TransitReader(*entry));
        // When memory runs out, the ids not reached yet keep a null reader although their map
        // entry is set.
        if (!reader) return;
        // A map covering ids 5 and 9 gets its reader at 5 and slot 9 is filled here as well, so
        // the outer loop skips 9.
        for (size_t other = id; other < mapTable_.size(); ++other)
            if (mapTable_[other] == entry) readerTable_[other] = reader.get();
        readers_.push_back(std::move(reader));
    }
}

bool RoutingMaps::mapsConnected(const MapEntry& a, const MapEntry& b) const {
    return adjacency_.mapsConnected(a.registryIndex, b.registryIndex);
}

uint32_t RoutingMaps::findCrossingNode(uint8_t shortId, MapPoint position, const MapEntry* current) const {
    const MapEntry* entry = mapTable_[shortId];
    if (!entry || entry == current || (current && entry->mapFile == current->mapFile)) return kNoNode;
    // The lookup's filter compares road classes; the arriving routing level
    // is no class, so the twin is taken whatever its roads.
    constexpr int kAnyClass = 255;
    const int64_t node = entry->mapFile->findNodeAt(position.x, position.y, *entry->routeGraph, kAnyClass);
    if (node < 0 || node > kNoNode) return kNoNode;
    // Id 5 and node 0x1234 give 0x05001234. The table has no map for id 0, so a key built here
    // cannot equal kNoNode.
    return (uint32_t{shortId} << 24) | static_cast<uint32_t>(node);
}

}  // namespace korvel
