// The extract's numbered addresses on the roads they belong to. An address
// goes to the nearest road of its street name within reach; else to the
// nearest road whose name is written another way (StreetNames.h), first
// near it, then up to 1 km; else to the nearest named road. Each house keeps its own position:
// the map lists it with its road's street at the point where it stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RoadNetwork.h"

namespace korvel::osm2map {

// How far the road of an address's street may lie from it: first near,
// then further off, before the nearest road of any name is taken.
constexpr double kStreetReachMetres = 200;
constexpr double kFarStreetReachMetres = 1000;

struct AttachedHouse {
    uint32_t number = 0;  // the whole number ("12" of "12a")
    bool whole = true;    // the address's number is that number alone
    MapPoint position;
};

struct AttachedAddresses {
    // Per piece of the network: its houses, and the street names of its
    // addresses that differ from its own name.
    std::vector<std::vector<AttachedHouse>> houses;
    std::vector<std::vector<std::string>> otherNames;
    size_t byName = 0, bySpelling = 0, byNearness = 0, unattached = 0;
};

AttachedAddresses attachAddresses(const RoadNetwork& network);

}  // namespace korvel::osm2map
