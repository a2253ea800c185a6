// Expected figures of the converted Liechtenstein map, counted straight from
// the extract with libosmium under the converter's tag rules, independently of
// the converter's own road network code.
#pragma once

#include "geometry/MapPoint.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

struct StreetSample {
    std::string name;
    double lat = 0;
    double lon = 0;
};

// An address with its street and house number: a node, or a building at
// the mean of its corners.
struct AddressSample {
    std::string street;
    std::string number;
    double lat = 0;
    double lon = 0;
    // The town a driver names: addr:city, else the municipality that holds
    // the address (empty outside every municipality).
    std::string town;
};

// A named place of the common tags (amenity, shop, tourism, leisure,
// historic, office, craft, healthcare, sport, man_made, a station): a node,
// a way at the mean of its corners or a relation at the mean of its outer
// members' nodes.
struct PoiSample {
    std::string name;
    double lat = 0;
    double lon = 0;
    char kind = 'n';  // 'n' node, 'w' way, 'r' relation
    int64_t id = 0;
};

struct OsmOracle {
    size_t roadElements = 0;  // ways split at junctions and way ends
    size_t onewayElements = 0;
    size_t distinctNames = 0;
    double totalLengthMetres = 0;
    size_t places = 0;
    size_t speedCameras = 0;
    std::vector<StreetSample> streetSamples;  // midpoints of long named streets
    // Municipalities (administrative boundaries of level 8) whose member
    // ways the extract holds whole, and the names of the place nodes inside
    // them that do not repeat the municipality's name.
    std::vector<std::string> municipalities;
    std::vector<std::string> villages;
    // The postal codes of the addresses that name a street.
    std::vector<std::string> postcodes;
    std::vector<AddressSample> addresses;
    std::vector<PoiSample> pois;
};

// The path of the real extract.
std::string liechtensteinPbf();

// Counts once per test run; later calls answer the same figures.
const OsmOracle& liechtensteinOracle();

}  // namespace korvel::test
