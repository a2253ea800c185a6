// The node matrix of the routing graph: selected nodes with the shortest
// distance between each pair in both directions. A route search crosses a
// map between two others from matrix node to matrix node without reading
// the roads in between; a single map's matrix joins well-connected
// junctions of its main roads, a part of a split map's its twin nodes.
#pragma once

#include "RoadNetwork.h"

#include <cstdint>
#include <vector>

namespace korvel::osm2map {

// A distance half of a matrix value that stands for no way.
inline constexpr uint32_t kNoTransitCost = 0xFFFF;

struct TransitMatrix {
    std::vector<uint32_t> nodes;   // ascending node numbers
    std::vector<uint32_t> values;  // row k, column j: metres from node k to
                                   // node j (low 16 bits) and from j back to
                                   // k (high 16 bits), kNoTransitCost none
};

// At most `limit` junctions where three or more pieces meet, one of them a
// secondary road or better.
TransitMatrix buildTransitMatrix(const RoadNetwork& network, size_t limit = 48);

// The matrix between the given nodes (ascending).
TransitMatrix transitMatrixOf(const RoadNetwork& network, std::vector<uint32_t> nodes);

}  // namespace korvel::osm2map
