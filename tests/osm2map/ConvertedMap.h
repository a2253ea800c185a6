// The Liechtenstein extract converted once per test run into a temporary
// folder, with the road network and landmarks it was made from.
#pragma once

#include "LandmarkSites.h"
#include "MapBuilder.h"
#include "RoadNetwork.h"

#include <string>

namespace korvel::test {

struct ConvertedMap {
    osm2map::RoadNetwork network;
    osm2map::LandmarkSites landmarks;
    std::string path;  // the map file

    // A builder of the same map, landmarks included.
    osm2map::MapBuilder builder() const;
};

// Converts on first use; a failed conversion fails the calling test.
const ConvertedMap& liechtensteinMap();

}  // namespace korvel::test
