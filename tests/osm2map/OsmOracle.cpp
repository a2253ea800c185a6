/*
 * Reads the extract in one pass and works out the figures that a converted map is measured
 * against. For every object libosmium first calls the location handler, which fills in the
 * coordinates of way nodes, and then Reader, which gathers roads, boundaries, addresses and
 * places. This needs a file with nodes before ways and ways before relations, because each kind
 * looks up what the kind before it left behind. After the pass count() splits the roads at shared
 * nodes and uses the boundaries to assign villages and addresses to municipalities. The result is
 * built on first use and then kept.
 */
#include "OsmOracle.h"

#include "OsmRules.h"

#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace korvel::test {
namespace {

using osm2map::Oneway;

// A way that counts as a road. Reader stores it only with two or more nodes, and count() relies on
// that when it takes the front, the back and the middle segment.
struct RoadWay {
    std::string name;
    bool oneway = false;
    std::vector<osmium::NodeRef> nodes;  // known locations, no repeated neighbours
};

// A boundary as the set of its ways' segments: a point lies inside when a
// ray from it crosses the segments an odd number of times, whatever order
// the ways come in.
struct Boundary {
    std::string name;
    std::vector<std::pair<osmium::Location, osmium::Location>> segments;

    bool contains(osmium::Location p) const {
        bool inside = false;
        for (const auto& [a, b] : segments) {
            // Only segments with one end above the point's latitude and the other at or below it
            // count. A ray through a corner shared by two segments is thus not counted twice by
            // mistake, and level segments drop out, so the division below never has a zero
            // divisor.
            if ((a.y() > p.y()) == (b.y() > p.y())) continue;
            // The longitude at which the segment crosses the point's latitude. From (9.50, 47.10)
            // to (9.54, 47.20) it is 9.52 at latitude 47.15, so a point at 9.51 has the crossing
            // to its east and flips the answer.
            const double x = a.lon() + (p.lat() - a.lat()) * (b.lon() - a.lon()) / (b.lat() - a.lat());
            if (p.lon() < x) inside = !inside;
        }
        return inside;
    }
};

// The mean of the corners of a way (a closed ring's repeated corner once).
std::optional<osmium::Location> meanOf(const std::vector<osmium::Location>& corners) {
    double lat = 0, lon = 0;
    size_t n = 0;
    // A closed triangle comes as A, B, C, A. Counting 3 corners instead of 4 keeps A from pulling
    // the mean towards itself.
    const size_t count = corners.size() > 1 && corners.front() == corners.back() ? corners.size() - 1 : corners.size();
    for (size_t i = 0; i < count; ++i) {
        if (!corners[i].valid()) continue;
        lat += corners[i].lat();
        lon += corners[i].lon();
        ++n;
    }
    // Without a single known corner there is no mean, and the callers then record nothing.
    if (n == 0) return std::nullopt;
    // osmium::Location takes the longitude first.
    return osmium::Location(lon / static_cast<double>(n), lat / static_cast<double>(n));
}

// A name and one of the common tags of places a driver looks for.
const char* placeName(const osmium::TagList& tags) {
    // The returned pointer leads into the tag list itself, so callers copy the text while the
    // object is still at hand.
    const char* name = tags["name"];
    if (name == nullptr || *name == '\0') return nullptr;
    for (const char* key :
         {"amenity", "shop", "tourism", "leisure", "historic", "office", "craft", "healthcare", "sport", "man_made"}) {
        // A key with the value "no" says that the feature is absent, so the search goes on to the
        // next key.
        const char* value = tags[key];
        if (value != nullptr && std::string_view(value) != "no") return name;
    }
    const bool station = tags.has_tag("railway", "station") || tags.has_tag("railway", "halt") ||
                         tags.has_tag("public_transport", "station");
    return station ? name : nullptr;
}

struct PlaceNode {
    std::string name;
    osmium::Location location;
};

// Collects the raw material in its node, way and relation callbacks. Nothing is counted across
// objects here except simple totals, because junctions and municipalities are known only after the
// whole file has been read.
class Reader : public osmium::handler::Handler {
public:
    // Ordered by way id, which makes the choice of street samples in count() the same on every
    // run.
    std::map<int64_t, RoadWay> ways;
    size_t places = 0;
    size_t speedCameras = 0;
    // Every way whose nodes all have locations, for the boundaries.
    std::map<int64_t, std::vector<osmium::Location>> wholeWays;
    std::vector<Boundary> municipalities;
    std::vector<PlaceNode> placeNodes;
    std::set<std::string> postcodes;
    std::vector<AddressSample> addresses;

    std::vector<PoiSample> pois;

    // Both street and house number are required. The town stays empty when addr:city is missing,
    // and count() fills it in once the boundaries are known.
    void noteAddress(const osmium::TagList& tags, const std::vector<osmium::Location>& corners) {
        const char* street = tags["addr:street"];
        const char* number = tags["addr:housenumber"];
        if (street == nullptr || number == nullptr || *street == '\0' || *number == '\0') return;
        const char* city = tags["addr:city"];
        if (const auto at = meanOf(corners))
            addresses.push_back({street, number, at->lat(), at->lon(), city != nullptr ? city : ""});
    }

    void notePoi(const osmium::TagList& tags, const std::vector<osmium::Location>& corners, char kind, int64_t id) {
        const char* name = placeName(tags);
        if (name == nullptr) return;
        if (const auto at = meanOf(corners)) pois.push_back({name, at->lat(), at->lon(), kind, id});
    }

    // A postal code counts only together with a street. No location is needed, so a way cut by the
    // extract's edge still contributes its code.
    void notePostcode(const osmium::TagList& tags) {
        const char* code = tags["addr:postcode"];
        const char* street = tags["addr:street"];
        if (code != nullptr && street != nullptr && *code != '\0' && *street != '\0') postcodes.insert(code);
    }

    void relation(const osmium::Relation& relation) {
        // A place mapped as a relation: the nodes of its outer members'
        // ways the extract holds.
        if (placeName(relation.tags()) != nullptr) {
            std::vector<osmium::Location> corners;
            for (const osmium::RelationMember& member : relation.members()) {
                // Ids are unique only within one object type, so a node member may have the same
                // number as a way. The type check below discards such a chance match.
                const auto way = wholeWays.find(member.ref());
                if (member.type() != osmium::item_type::way || std::string_view(member.role()) == "inner" ||
                    way == wholeWays.end())
                    continue;
                // A ring closed in itself gives its repeated corner only once, as in meanOf(),
                // which sees just the joined list and could not spot it there.
                const size_t count = way->second.size() > 1 && way->second.front() == way->second.back()
                                         ? way->second.size() - 1
                                         : way->second.size();
                corners.insert(corners.end(), way->second.begin(), way->second.begin() + long(count));
            }
            notePoi(relation.tags(), corners, 'r', relation.id());
        }
        const char* name = relation.tags()["name"];
        if (!relation.tags().has_tag("boundary", "administrative") || !relation.tags().has_tag("admin_level", "8") ||
            name == nullptr)
            return;
        Boundary boundary{name, {}};
        // Roles are not looked at: the segments of an inner ring flip the odd-even count back, so
        // holes come out right by themselves.
        for (const osmium::RelationMember& member : relation.members()) {
            if (member.type() != osmium::item_type::way) continue;
            const auto way = wholeWays.find(member.ref());
            // A gap in the outline would give wrong answers for every ray that passes through it,
            // so the municipality is left out altogether.
            if (way == wholeWays.end()) return;  // cut by the extract's edge
            for (size_t i = 1; i < way->second.size(); ++i)
                boundary.segments.emplace_back(way->second[i - 1], way->second[i]);
        }
        municipalities.push_back(std::move(boundary));
    }

    void node(const osmium::Node& node) {
        const char* name = node.tags()["name"];
        // The place must have a name, because it is later searched for by that name.
        const bool place = osm2map::classifyPlace(node.tags()) && name != nullptr && *name != '\0';
        places += place ? 1 : 0;
        notePostcode(node.tags());
        noteAddress(node.tags(), {node.location()});
        notePoi(node.tags(), {node.location()}, 'n', node.id());
        if (place) placeNodes.push_back({name, node.location()});
        const auto poi = osm2map::classifyPoi(node.tags());
        speedCameras += poi && poi->category == osm2map::kSpeedCameraCategory ? 1 : 0;
    }

    void way(const osmium::Way& way) {
        notePostcode(way.tags());
        std::vector<osmium::Location> locations;
        // Nodes that the extract lacks leave an invalid location here, which meanOf() skips.
        for (const osmium::NodeRef& ref : way.nodes()) locations.push_back(ref.location());
        noteAddress(way.tags(), locations);
        // A way that the converter takes as a road is not noted as a place, even when it has a
        // name and one of the place tags.
        if (!osm2map::classifyRoad(way.tags())) notePoi(way.tags(), locations, 'w', way.id());
        // The list is moved away here, so everything that reads it has to come before this line.
        if (std::all_of(locations.begin(), locations.end(), [](osmium::Location l) { return l.valid(); }))
            wholeWays.emplace(way.id(), std::move(locations));
        const auto rule = osm2map::classifyRoad(way.tags());
        if (!rule) {
            return;
        }
        RoadWay road;
        const char* name = way.tags()["name"];
        road.name = name != nullptr ? name : "";
        // Traffic against the drawing direction counts as one-way as well.
        road.oneway = rule->oneway != Oneway::Both;
        for (const osmium::NodeRef& ref : way.nodes()) {
            // A road that leaves the extract keeps the nodes with known locations. Repeats are
            // compared with the last node kept, so no segment joins a node to itself.
            if (ref.location().valid() && (road.nodes.empty() || road.nodes.back().ref() != ref.ref())) {
                road.nodes.push_back(ref);
            }
        }
        if (road.nodes.size() >= 2) {
            ways.emplace(way.id(), std::move(road));
        }
    }
};

OsmOracle count() {
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations(index);
    // Without this, a way that refers to a node outside the extract would end the pass with an
    // exception.
    locations.ignore_errors();
    Reader reader;
    osmium::io::Reader file(liechtensteinPbf(), osmium::osm_entity_bits::node | osmium::osm_entity_bits::way |
                                                    osmium::osm_entity_bits::relation);
    // The order of the handlers matters: locations has to fill in a way's nodes before reader sees
    // the way.
    osmium::apply(file, locations, reader);
    // Closing explicitly lets a read error surface as an exception, which the destructor would
    // swallow.
    file.close();

    // Ends count twice, so a node is a junction when it is used twice or more.
    std::map<int64_t, int> uses;
    for (const auto& [id, way] : reader.ways) {
        for (const osmium::NodeRef& ref : way.nodes) {
            ++uses[ref.ref()];
        }
        // In a way A, B, C that meets no other, A and C reach 2 and B stays at 1. A second way
        // through B lifts it to 2 and makes it a junction.
        ++uses[way.nodes.front().ref()];
        ++uses[way.nodes.back().ref()];
    }

    OsmOracle oracle;
    std::set<std::string> names;
    for (const auto& [id, way] : reader.ways) {
        size_t pieces = 0;
        size_t start = 0;
        for (size_t i = 1; i < way.nodes.size(); ++i) {
            // With nodes A to E and a junction at C, the way gives the pieces A-C and C-E. A ring
            // that meets no other road closes on its own start and counts as 2.
            if (uses[way.nodes[i].ref()] >= 2 || i + 1 == way.nodes.size()) {
                // A piece ending where it began is stored as two elements.
                pieces += way.nodes[i].ref() == way.nodes[start].ref() ? 2 : 1;
                start = i;
            }
            oracle.totalLengthMetres +=
                osmium::geom::haversine::distance(way.nodes[i - 1].location(), way.nodes[i].location());
        }
        oracle.roadElements += pieces;
        // Every piece of a one-way road is one-way, so the whole count of the way is added.
        oracle.onewayElements += way.oneway ? pieces : 0;
        if (!way.name.empty()) {
            names.insert(way.name);
        }
    }
    oracle.distinctNames = names.size();
    oracle.places = reader.places;
    for (const Boundary& m : reader.municipalities) oracle.municipalities.push_back(m.name);
    // The set sorts the names and keeps a village only once when several place nodes share its
    // name.
    std::set<std::string> villages;
    for (const PlaceNode& place : reader.placeNodes) {
        for (const Boundary& m : reader.municipalities)
            if (m.contains(place.location) && m.name != place.name) villages.insert(place.name);
    }
    oracle.villages.assign(villages.begin(), villages.end());
    oracle.postcodes.assign(reader.postcodes.begin(), reader.postcodes.end());
    oracle.speedCameras = reader.speedCameras;
    oracle.addresses = std::move(reader.addresses);
    // Only addresses without addr:city are placed by their position. Outside every municipality
    // the town stays empty.
    for (AddressSample& address : oracle.addresses) {
        if (!address.town.empty()) continue;
        for (const Boundary& m : reader.municipalities)
            if (m.contains(osmium::Location(address.lon, address.lat))) address.town = m.name;
    }
    oracle.pois = std::move(reader.pois);

    // Street samples: the middle of the middle segment of named ways whose
    // middle segment is long, away from junctions where another street could be
    // as near.
    for (const auto& [id, way] : reader.ways) {
        if (way.name.empty() || oracle.streetSamples.size() >= 8) {
            continue;
        }
        // Five nodes give mid 2 and the segment between nodes 1 and 2. With two or three nodes the
        // segment begins at the way's end, which always has two uses, so only ways of four or more
        // nodes can be sampled.
        const size_t mid = way.nodes.size() / 2;
        const osmium::Location a = way.nodes[mid - 1].location();
        const osmium::Location b = way.nodes[mid].location();
        if (osmium::geom::haversine::distance(a, b) < 120 || uses[way.nodes[mid - 1].ref()] >= 2 ||
            uses[way.nodes[mid].ref()] >= 2) {
            continue;
        }
        oracle.streetSamples.push_back(StreetSample{way.name, (a.lat() + b.lat()) / 2, (a.lon() + b.lon()) / 2});
    }
    return oracle;
}

}  // namespace

std::string liechtensteinPbf() {
    return KORVEL_SOURCE_DIR "/data/osm/liechtenstein-2013-08-03.osm.pbf";
}

const OsmOracle& liechtensteinOracle() {
    // A function-local static is initialised once, even with several threads, and the reference
    // stays good until the program ends.
    static const OsmOracle oracle = count();
    return oracle;
}

}  // namespace korvel::test
