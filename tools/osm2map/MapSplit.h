// Cuts the road network of one extract into maps of a multi-map set along
// lines of latitude, as neighbouring countries' maps meet at their border: a
// road piece belongs to the map of its first node, and a node that pieces of
// two maps use is a twin node in both, where a route crosses over.
#pragma once

#include "MapBuilder.h"
#include "MapIdentity.h"
#include "RoadNetwork.h"

#include <string>
#include <vector>

namespace korvel::osm2map {

struct MapPart {
    MapIdentity identity;
    RoadNetwork network;
    std::vector<TwinNode> twins;
};

// One part per band between the latitudes (degrees, any order), from north
// to south. The first part keeps the identity's country code, the others
// take the codes after it; their ISO codes and descriptions carry the
// part's number ("LIE1", "Liechtenstein 1/2"). Empty (with a message) when
// the latitudes leave a part without roads or the codes would pass 254.
std::vector<MapPart> splitNetwork(const RoadNetwork& network, std::vector<double> latitudes,
                                  const MapIdentity& identity, std::string& error);

}  // namespace korvel::osm2map
