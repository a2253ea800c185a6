// The search data of a converted map: the country, its districts and
// municipalities from the extract's boundaries, the villages from the place
// nodes inside them, the streets of each municipality by name (and by the
// other spellings of the name), the POIs of
// each municipality by category, the districts as states, and the postal
// codes of the addresses with the streets that carry them.
#pragma once

#include "RoadNetwork.h"
#include "map/MapContentWriter.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvel::osm2map {

class PlaceTree {
public:
    PlaceTree(const RoadNetwork& network, uint8_t country, std::string countryName);

    // Adds the name records of the areas that no place node names (at the
    // centre of the boundary) to the writer, before it lays out the map.
    // The writer's places and POIs must follow the network's order.
    void addNameRecords(mapwriter::MapContentWriter& writer);
    // The search index, from the offsets of the laid-out map.
    mapwriter::SearchIndexSpec index(const mapwriter::MapContentWriter& writer, bool multiCountry) const;

    size_t areaCount() const { return nodes_.size(); }
    // The municipality (or the district or country) that holds p, as the
    // streets are indexed; -1 outside every boundary.
    int municipalityAt(MapPoint p) const;
    // Makes each street also found by the other spellings of its name: the
    // names its addresses give it (per piece of the network) and the ways
    // of writing each name (StreetNames.h).
    void addStreetSpellings(const std::vector<std::vector<std::string>>& otherNames);
    // The pieces of each street name of a municipality, as it is indexed.
    std::vector<std::vector<uint32_t>> streetGroups() const;

private:
    struct Node {
        std::string name;
        int parent = -1;
        int level = 0;  // 2, 6, 8; 10 for a village
        const AdminArea* boundary = nullptr;
        int place = -1;   // the place node that names it
        int record = -1;  // else its own name record
        MapPoint position;
    };
    // The innermost boundary below the level (municipality, else district,
    // else country) that holds p; the country when it has no boundary.
    int areaAt(MapPoint p, int belowLevel) const;
    int addNode(Node node);
    void collectStreets(const std::vector<RoadPiece>& pieces);

    const RoadNetwork& network_;
    uint8_t country_;
    std::vector<Node> nodes_;
    // (street name, municipality) -> the numbers of its roads.
    std::map<std::pair<std::string, int>, std::vector<uint32_t>> streetRoads_;
    // (street name, municipality) -> its other spellings.
    std::map<std::pair<std::string, int>, std::set<std::string>> streetSpellings_;
};

}  // namespace korvel::osm2map
