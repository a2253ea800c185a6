/*
 * Builds the tree of country, districts, municipalities and villages from the network's boundaries
 * and place nodes, and turns it into the input of the search index. The constructor makes the
 * areas from the top down and then sorts the named road pieces into them. addStreetSpellings()
 * adds further names to those streets. addNameRecords() has to run before index(), which reads the
 * record numbers it stores. Nodes refer to each other by their position in nodes_, and index()
 * keeps the same numbering for its areas.
 */
#include "PlaceTree.h"

#include "StreetNames.h"

#include "core/text/TextFold.h"
#include "mapdata/MapCodes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace korvel::osm2map {
namespace {

constexpr int kCountryLevel = 2;
constexpr int kDistrictLevel = 6;
constexpr int kMunicipalityLevel = 8;
constexpr int kVillageLevel = 10;

}  // namespace

int PlaceTree::addNode(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
}

PlaceTree::PlaceTree(const RoadNetwork& network, uint8_t country, std::string countryName)
    : network_(network), country_(country) {
    // Nodes keep pointers to elements of this list, so it must stay in place as long as the tree
    // is used.
    const auto& admin = network.landCover().adminAreas();
    // The country: its own boundary when the extract holds it whole.
    const MapPoint middle = network.middle();
    Node root{std::move(countryName), -1, kCountryLevel, nullptr, -1, -1, middle};
    for (const AdminArea& a : admin)
        if (a.level == kCountryLevel && root.boundary == nullptr) {
            root.name = a.name;
            root.boundary = &a;
            root.position = a.centre();
        }
    addNode(root);
    // Districts come first because a municipality looks up its parent among the nodes already
    // added.
    for (const int level : {kDistrictLevel, kMunicipalityLevel}) {
        for (const AdminArea& a : admin) {
            if (a.level != level) continue;
            const MapPoint centre = a.centre();
            // Leaves out areas centred in a neighbouring country; without a country boundary every
            // district and municipality is kept.
            if (root.boundary != nullptr && !root.boundary->contains(centre)) continue;
            addNode({a.name, areaAt(centre, level), level, &a, -1, -1, centre});
        }
    }
    // Place nodes name their municipality, or become its villages; a
    // name given twice in one municipality (node and label node of one
    // place) is one village.
    const auto& places = network.places();
    std::set<std::pair<int, std::string>> villages;
    for (size_t i = 0; i < places.size(); ++i) {
        const int area = areaAt(places[i].position, kVillageLevel);
        // A place outside every municipality gets no node, even if a district or the country
        // contains it.
        if (area < 0 || nodes_[static_cast<size_t>(area)].level != kMunicipalityLevel) continue;
        // addNode() below can move the elements of nodes_, so this reference must not be used
        // after it.
        Node& m = nodes_[static_cast<size_t>(area)];
        // Only the first place of that name is linked; the municipality then uses that place's
        // label, and addNameRecords() makes none for it.
        if (m.place < 0 && accentFoldedEquals(m.name, places[i].name)) {
            m.place = static_cast<int>(i);
            continue;
        }
        if (!villages.emplace(area, foldText(places[i].name)).second) continue;
        addNode({places[i].name, area, kVillageLevel, nullptr, static_cast<int>(i), -1, places[i].position});
    }
    // Has to come last, since it looks up the area of each street among the finished nodes.
    collectStreets(network.pieces());
}

// Streets by name within their municipality, as road numbers: the map
// builder hands the pieces' points on to the map and frees them before the
// index is made from the laid-out map.
void PlaceTree::collectStreets(const std::vector<RoadPiece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].name.empty()) continue;
        // The middle point alone decides, so a piece that crosses a border belongs to one area. A
        // named piece needs at least one point.
        const int area = municipalityAt(pieces[i].points[pieces[i].points.size() / 2]);
        if (area >= 0) streetRoads_[{pieces[i].name, area}].push_back(static_cast<uint32_t>(i));
    }
}

std::vector<std::vector<uint32_t>> PlaceTree::streetGroups() const {
    std::vector<std::vector<uint32_t>> groups;
    for (const auto& [key, roads] : streetRoads_) groups.push_back(roads);
    return groups;
}

// Finds the area with the highest level number below belowLevel that contains the point. For a
// point in country, district and municipality, a limit of 10 gives the municipality and a limit of
// 8 the district.
int PlaceTree::areaAt(MapPoint p, int belowLevel) const {
    int best = -1;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (n.level >= belowLevel || n.boundary == nullptr || !n.boundary->contains(p)) continue;
        if (best < 0 || n.level > nodes_[static_cast<size_t>(best)].level) best = static_cast<int>(i);
    }
    // A country without a boundary cannot be found by the test above, so it takes the points that
    // no other area contains; otherwise such a point gives -1.
    return best < 0 && !nodes_.empty() && nodes_[0].boundary == nullptr ? 0 : best;
}

// Gives the district or the country where no municipality contains the point. Villages have no
// boundary and are never the result.
int PlaceTree::municipalityAt(MapPoint p) const {
    return areaAt(p, kVillageLevel);
}

void PlaceTree::addStreetSpellings(const std::vector<std::vector<std::string>>& otherNames) {
    for (auto& [key, roads] : streetRoads_) {
        std::set<std::string>& spellings = streetSpellings_[key];
        for (std::string& spelling : streetNameSpellings(key.first)) spellings.insert(std::move(spelling));
        for (const uint32_t road : roads) {
            // otherNames is indexed by road number and may be shorter than the list of roads.
            if (road >= otherNames.size()) continue;
            for (const std::string& name : otherNames[road]) {
                spellings.insert(name);
                for (std::string& spelling : streetNameSpellings(name)) spellings.insert(std::move(spelling));
            }
        }
        // index() adds the main name itself, so keeping it here would list the street twice.
        spellings.erase(key.first);
    }
}

void PlaceTree::addNameRecords(mapwriter::MapContentWriter& writer) {
    for (Node& n : nodes_) {
        // Nodes with a place already have a label in the map; this covers every village.
        if (n.place >= 0) continue;
        const uint8_t kind = n.level == kMunicipalityLevel ? kNameKindTown : kNameKindCity;
        n.record = static_cast<int>(writer.addNameRecord(kind, n.position, writer.nameTokens(n.name)));
    }
}

mapwriter::SearchIndexSpec PlaceTree::index(const mapwriter::MapContentWriter& writer, bool multiCountry) const {
    mapwriter::SearchIndexSpec spec;
    spec.multiCountry = multiCountry;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        mapwriter::SearchAreaSpec area;
        area.nameRef = n.place >= 0 ? writer.placeOffset(static_cast<uint32_t>(n.place))
                                    : writer.nameRecordOffset(static_cast<uint32_t>(n.record));
        area.parent = n.parent;
        area.country = country_;
        // Points of interest and streets are assigned by boundary, which a village lacks, so they
        // go to the area around it.
        area.ownsData = n.level != kVillageLevel;
        spec.areas.push_back(area);
        spec.places.push_back({n.name, area.nameRef, static_cast<int>(i)});
        if (n.level == kDistrictLevel)
            spec.states.push_back(
                {static_cast<uint32_t>(spec.states.size() + 1), static_cast<int>(i), n.name, n.boundary->englishName});
    }
    const auto& pois = network_.pois();
    for (size_t i = 0; i < pois.size(); ++i) {
        const int area = areaAt(pois[i].position, kVillageLevel);
        if (area >= 0)
            spec.areas[static_cast<size_t>(area)].pois[pois[i].category.category].push_back(
                writer.poiOffset(static_cast<uint32_t>(i)));
    }
    std::map<std::pair<std::string, int>, std::vector<uint32_t>> streets;
    for (const auto& [key, roads] : streetRoads_) {
        std::vector<uint32_t>& elements = streets[key];
        for (const uint32_t road : roads) elements.push_back(writer.elementOffset(road));
    }
    // Postal codes: the streets whose addresses carry them, each by its first
    // element in the address's municipality.
    std::map<std::string, std::vector<uint32_t>> postcodes;
    for (const Address& address : network_.addresses()) {
        if (address.postcode.empty()) continue;
        // The trie spells codes in digits, letters, '/', '-', '.' and '_'.
        if (!std::all_of(address.postcode.begin(), address.postcode.end(), [](char c) {
                // The cast is needed because isalnum is undefined for negative char values. A code
                // with a space in it fails this test and is left out.
                return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/-._", c) != nullptr;
            }))
            continue;
        // An address outside every area looks for -1, which no street has, since collectStreets()
        // drops such pieces.
        const auto street = streets.find({address.street, municipalityAt(address.position)});
        if (street != streets.end()) postcodes[address.postcode].push_back(street->second.front());
    }
    for (auto& [code, elements] : postcodes) spec.postcodes.push_back({code, country_, std::move(elements)});
    // Must follow the postal codes: this loop moves the element lists out of the map they are
    // looked up in.
    for (auto& [key, elements] : streets) {
        if (const auto spellings = streetSpellings_.find(key); spellings != streetSpellings_.end())
            for (const std::string& spelling : spellings->second)
                spec.streets.push_back({spelling, key.second, elements});
        // The main name comes last because it takes the list that the other spellings copy.
        spec.streets.push_back({key.first, key.second, std::move(elements)});
    }
    return spec;
}

}  // namespace korvel::osm2map
