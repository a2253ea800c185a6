// The Liechtenstein extract converted once per test run into a temporary
// folder, with the road network it was made from.
#pragma once

#include "RoadNetwork.h"

#include <string>

namespace korvel::test {

struct ConvertedMap {
    osm2map::RoadNetwork network;
    std::string path;  // the map file
};

// Converts on first use; a failed conversion fails the calling test.
const ConvertedMap& liechtensteinMap();

}  // namespace korvel::test
