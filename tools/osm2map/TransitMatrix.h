// The node matrix of the routing graph: a few well-connected junctions of the
// main roads with the best travel time and distance between each pair, which
// lets a long route search skip the minor roads between them.
#pragma once

#include "RoadNetwork.h"

#include <cstdint>
#include <vector>

namespace korvel::osm2map {

struct TransitMatrix {
    std::vector<uint32_t> nodes;   // ascending node numbers
    std::vector<uint32_t> values;  // row k, column j: seconds (low 16 bits) and
                                   // tens of metres (high 16 bits) from node k
                                   // to node j; 0xFFFFFFFF when unreachable
};

// At most `limit` junctions where three or more pieces meet, one of them a
// secondary road or better.
TransitMatrix buildTransitMatrix(const RoadNetwork& network, size_t limit = 48);

}  // namespace korvel::osm2map
