// A light view of one map for crossing it between two other maps: its map
// entry and the reader of its transit graph (absent when the map has none).
// The transit graph is the map's node matrix: from each of its nodes a hop
// leads to every other one it reaches, at the distance the matrix gives.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/containers/SlotTable.h"
#include "mapdata/NodeMatrixSection.h"

namespace korvel {

class MapEntry;

// One hop of the transit graph, as a search in one direction sees it.
struct TransitEntry {
    uint32_t node = 0;
    // Seconds when the search counts time, else metres.
    float cost = 0;
    // The lowest routing level of the node's links that the hop's way
    // through the map can end on (forward) or begin with (backward).
    uint8_t level = 0;
    // The element of the node's first link: the node lies at its end.
    uint32_t element = 0;
};

class TransitReader {
public:
    // The cost of one metre of a hop when the search counts time (33.3 m/s).
    static constexpr float kSecondsPerMetre = 0.03f;

    // Reads nothing yet: the transit graph is opened on its first use.
    explicit TransitReader(const MapEntry& entry) : entry_(entry) {}
    // The transit graph keeps a pointer to the node cache.
    TransitReader(const TransitReader&) = delete;
    TransitReader& operator=(const TransitReader&) = delete;

    const MapEntry& entry() const { return entry_; }
    // The transit graph, opened on the first call; null when the map has
    // none or it could not be opened.
    NodeMatrixSection* transitGraph() const;

    // The hops from `node` (forward) or into it (backward); false when the
    // node is not in the transit graph. Reads the graph: one search at a
    // time.
    bool entries(uint32_t node, bool forward, bool fastest, std::vector<TransitEntry>& out) const;

private:
    // Opening reads every matrix node's links, which inflates most pages of
    // the road graph: only a search that crosses the map pays for it, once,
    // whichever thread comes first.
    void open() const;

    const MapEntry& entry_;
    mutable std::once_flag opened_;
    // What the road graph says of the matrix's nodes: every row names all
    // of them, so each is read from the graph once.
    mutable SlotTable<> nodeCache_{0};
    mutable std::unique_ptr<NodeMatrixSection> transit_;
    // Per matrix node: the lowest level of its links passable into it and
    // out of it. The matrix rows carry road classes; the search compares
    // routing levels.
    mutable std::vector<uint8_t> arrivalLevels_;
    mutable std::vector<uint8_t> departureLevels_;
};

}  // namespace korvel
