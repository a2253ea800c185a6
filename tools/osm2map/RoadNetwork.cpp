/*
 * Reads an OpenStreetMap extract into a road graph, with the places, POIs, addresses, lines and
 * turn restrictions found beside the roads. A collector gathers the raw objects while the extract
 * streams past. The ways are then sorted, cleaned and counted before they are split at their
 * junctions, because counting and splitting need the cleaned nodes and splitting empties each way.
 * Land cover is loaded last with the node locations stored during the streaming, and its borders
 * and relation POIs widen the result. A loaded network can also be cut to chosen pieces and a band
 * of latitudes.
 */
#include "RoadNetwork.h"

#include "geometry/WorldUnits.h"

#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace korvel::osm2map {

// `refs` and `locations` run in parallel: the same index means the same node. Code that drops or
// turns nodes must change both together.
struct RoadNetwork::Way {
    int64_t id = 0;
    RoadRule rule;
    std::string name;
    std::vector<int64_t> refs;
    std::vector<osmium::Location> locations;
    bool reversed = false;  // tagged oneway=-1 and turned round
    SharedLanes lanes;
};

namespace {

// Longitude becomes x and latitude y; osmium's own constructor takes them in the same order.
MapPoint toUnits(const osmium::Location& location) {
    return MapPoint{degreesToUnitsD(location.lon()), degreesToUnitsD(location.lat())};
}

// The pointer leads into the tag list's own buffer, so callers copy the text before the object has
// streamed past. A missing name reads as empty, which spares them a null check.
const char* nameOf(const osmium::TagList& tags) {
    const char* name = tags["name"];
    return name != nullptr ? name : "";
}

// Collects drivable ways with their node locations, settlements and points of
// interest while the extract streams past.
class Collector : public osmium::handler::Handler {
public:
    Collector(std::vector<RoadNetwork::Way>& ways, std::vector<Place>& places, std::vector<Poi>& pois,
              std::vector<TurnRestriction>& restrictions, std::vector<MapLine>& lines, std::vector<Address>& addresses)
        : ways_(ways),
          places_(places),
          pois_(pois),
          restrictions_(restrictions),
          lines_(lines),
          addresses_(addresses) {}

    // type=restriction relations with a no_* or only_* value for cars (or
    // for every vehicle) and exactly one from way, via node and to way.
    void relation(const osmium::Relation& relation) {
        // Every handler notes the time before it filters anything, so that objects the map does
        // not use still count towards the age of the data.
        noteTime(relation);
        const osmium::TagList& tags = relation.tags();
        const char* type = tags["type"];
        const char* value = tags["restriction"];
        // The value for cars is read only when there is no general one; with both tags present the
        // general one decides.
        if (value == nullptr) {
            value = tags["restriction:motorcar"];
        }
        if (type == nullptr || std::string_view(type) != "restriction" || value == nullptr) {
            return;
        }
        const std::string_view kind(value);
        const bool only = kind.starts_with("only_");
        if (!only && !kind.starts_with("no_")) {
            return;
        }
        TurnRestriction restriction;
        restriction.relationId = relation.id();
        restriction.only = only;
        int from = 0, via = 0, to = 0;
        for (const osmium::RelationMember& member : relation.members()) {
            const std::string_view role(member.role());
            if (role == "from" && member.type() == osmium::item_type::way) {
                restriction.fromWay = member.ref();
                ++from;
            } else if (role == "to" && member.type() == osmium::item_type::way) {
                restriction.toWay = member.ref();
                ++to;
            } else if (role == "via") {
                // A via member that is not a node counts as two, so that only a single via node
                // gives exactly 1. A restriction over one via way ends at 2 and is dropped below,
                // together with the way id put in `viaNode`.
                via += member.type() == osmium::item_type::node ? 1 : 2;
                restriction.viaNode = member.ref();
            }
        }
        if (from == 1 && via == 1 && to == 1) {
            restrictions_.push_back(restriction);
        }
    }

    void node(const osmium::Node& node) {
        noteTime(node);
        const osmium::TagList& tags = node.tags();
        // Leaving early loses no geometry: the location handler runs before this one and has
        // already stored the node for the ways.
        if (tags.empty() || !node.location().valid()) {
            return;
        }
        // One node may give a place, a POI and an address at once, so none of these steps returns.
        // A place without a name is left out.
        if (const auto kind = classifyPlace(tags); kind && *nameOf(tags) != '\0') {
            places_.push_back(Place{*kind, nameOf(tags), toUnits(node.location()), node.id()});
        }
        if (auto poi = poiOf(tags, toUnits(node.location()), node.id())) pois_.push_back(std::move(*poi));
        addAddress(tags, node.location());
    }

    void way(const osmium::Way& way) {
        noteTime(way);
        const osmium::TagList& tags = way.tags();
        // A building's address lies at the mean of its corners.
        const auto centre = meanOf(way);
        // This comes before the choice between road, line and area, as the first two return early.
        if (centre) addAddress(tags, *centre);
        if (const auto rule = classifyRoad(tags)) {
            RoadNetwork::Way road;
            road.id = way.id();
            road.rule = *rule;
            road.name = nameOf(tags);
            // The lanes are read in the direction the way was drawn. For a way tagged against its
            // drawing, cleanWay turns them together with the nodes.
            road.lanes = SharedLanes(readWayLanes([&tags](const char* key) { return tags[key]; }, rule->oneway));
            for (const osmium::NodeRef& ref : way.nodes()) {
                road.refs.push_back(ref.ref());
                // Unknown locations are copied too, which keeps both lists equally long until
                // cleanWay drops those nodes.
                road.locations.push_back(ref.location());
            }
            ways_.push_back(std::move(road));
            return;
        }
        if (const auto tag = lineLayerOf(tags)) {
            MapLine line{*tag, {}};
            for (const osmium::NodeRef& ref : way.nodes())
                if (ref.location().valid()) line.points.push_back(toUnits(ref.location()));
            // Nodes outside the extract are skipped, so the line joins its known neighbours
            // directly; with fewer than two left there is nothing to draw.
            if (line.points.size() >= 2) lines_.push_back(std::move(line));
            return;
        }
        // Areas such as car parks, and named lines such as a ski lift,
        // become points at the mean of their corners.
        if (centre)
            if (auto poi = poiOf(tags, toUnits(*centre), way.id())) pois_.push_back(std::move(*poi));
    }

    osmium::Timestamp newest() const { return newest_; }

private:
    // The plain mean of the known corners, not the centre of the area. A square building lists
    // five nodes and is averaged over four; if one of these is unknown, over the other three.
    // Empty when no corner has a location.
    static std::optional<osmium::Location> meanOf(const osmium::Way& way) {
        double lon = 0, lat = 0;
        size_t count = 0;
        const auto& nodes = way.nodes();
        // A closed ring repeats its first corner at the end.
        const size_t n = way.is_closed() && nodes.size() > 1 ? nodes.size() - 1 : nodes.size();
        for (size_t i = 0; i < n; ++i) {
            if (!nodes[i].location().valid()) continue;
            lon += nodes[i].location().lon();
            lat += nodes[i].location().lat();
            ++count;
        }
        if (count == 0) return std::nullopt;
        return osmium::Location(lon / static_cast<double>(count), lat / static_cast<double>(count));
    }

    void addAddress(const osmium::TagList& tags, osmium::Location at) {
        auto text = [&](const char* key) {
            const char* value = tags[key];
            return std::string(value != nullptr ? value : "");
        };
        // The values follow the field order of Address, where the position stands between the
        // street and the house number.
        Address address{text("addr:postcode"), text("addr:street"), toUnits(at), text("addr:housenumber"),
                        text("addr:city")};
        if (!address.street.empty() && (!address.postcode.empty() || !address.houseNumber.empty()))
            addresses_.push_back(std::move(address));
    }

    void noteTime(const osmium::OSMObject& object) {
        // A fresh timestamp is the lowest value and counts as invalid, so objects without a time
        // never replace a real one.
        if (object.timestamp() > newest_) {
            newest_ = object.timestamp();
        }
    }

    std::vector<RoadNetwork::Way>& ways_;
    std::vector<Place>& places_;
    std::vector<Poi>& pois_;
    std::vector<TurnRestriction>& restrictions_;
    std::vector<MapLine>& lines_;
    std::vector<Address>& addresses_;
    osmium::Timestamp newest_;
};

// Keeps the nodes whose location is known and drops a node that repeats the one
// before it, so that no piece has a zero-length step between equal nodes.
void cleanWay(RoadNetwork::Way& way) {
    std::vector<int64_t> refs;
    std::vector<osmium::Location> locations;
    for (size_t i = 0; i < way.refs.size(); ++i) {
        // The comparison is with the last node kept, not the last one read: 5, 6, 5 with 6 unknown
        // leaves a single 5. A way may end up with fewer than two nodes, which the later steps
        // skip.
        if (!way.locations[i].valid() || (!refs.empty() && refs.back() == way.refs[i])) {
            continue;
        }
        refs.push_back(way.refs[i]);
        locations.push_back(way.locations[i]);
    }
    way.refs = std::move(refs);
    way.locations = std::move(locations);
    // After this a one-way road is always Forward, and `reversed` is the only trace of the
    // original tag. Nodes, locations and lanes must turn together, or the lanes would belong to
    // the wrong direction.
    if (way.rule.oneway == Oneway::Backward) {
        std::reverse(way.refs.begin(), way.refs.end());
        std::reverse(way.locations.begin(), way.locations.end());
        way.rule.oneway = Oneway::Forward;
        way.reversed = true;
        way.lanes.reverse();
    }
}

}  // namespace

// For callers that have no further use for the node locations; the index ends with this call.
bool RoadNetwork::load(const std::string& path, std::string& error) {
    NodeIndex nodes;
    return load(path, nodes, error);
}

// Starts from an empty network, so loading twice does not mix two extracts. After a failure the
// network may hold part of the data, and only `error` is meaningful.
bool RoadNetwork::load(const std::string& path, NodeIndex& nodes, std::string& error) {
    *this = RoadNetwork();
    std::vector<Way> ways;
    try {
        osmium::handler::NodeLocationsForWays<NodeIndex> locations(nodes);
        locations.ignore_errors();  // ways reaching outside the extract keep their known nodes
        Collector collector(ways, places_, pois_, restrictions_, lines_, addresses_);
        osmium::io::Reader reader(
            path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way | osmium::osm_entity_bits::relation);
        const osmium::io::Header header = reader.header();
        // The order of the handlers matters: `locations` must see each object first, so that the
        // collector finds the coordinates already filled in on the nodes of a way.
        osmium::apply(reader, locations, collector);
        // Closed explicitly inside the try block, because the reader's destructor cannot throw and
        // a late read error would go unnoticed.
        reader.close();
        // The replication time is preferred, then the header's plain timestamp, then the newest
        // object seen.
        timestamp_ = header.get("osmosis_replication_timestamp", header.get("timestamp"));
        if (timestamp_.empty() && collector.newest().valid()) {
            timestamp_ = collector.newest().to_iso();
        }
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    // Nodes and pieces are numbered in the order the ways are visited, so sorting makes the
    // numbers independent of the order in the file.
    std::sort(ways.begin(), ways.end(), [](const Way& a, const Way& b) { return a.id < b.id; });
    for (Way& way : ways) {
        cleanWay(way);
    }
    // Must run before buildGraph, which empties each way once it is split.
    computeStats(ways);
    buildGraph(ways);
    // The pieces hold all the map needs of the ways: free them before the
    // land cover's areas are assembled, and give back what the pieces'
    // growth reserved beyond them, which would stay held until the map is
    // written.
    ways = std::vector<Way>();
    pieces_.shrink_to_fit();
    nodes_.shrink_to_fit();
    if (!landCover_.load(path, nodes, error)) return false;
    // Added before the loops below, so that these POIs widen the bounds like the others.
    for (Poi& poi : landCover_.takeRelationPois()) pois_.push_back(std::move(poi));
    for (const Place& place : places_) {
        extendBounds(place.position);
    }
    for (const Poi& poi : pois_) {
        extendBounds(poi.position);
    }
    // The map reaches to the country border, wherever the roads end.
    for (const std::vector<MapPoint>& border : landCover_.borders()) {
        lines_.push_back(MapLine{kBorderLineTag, border});
        for (const MapPoint point : border) extendBounds(point);
    }
    return true;
}

namespace {

// The nodes used twice (by two ways, or twice by one way) and the ends of
// every way, sorted: the junctions where ways split into pieces. A sorted
// list of ids takes a fraction of the memory a hash map of use counts would
// on a large extract.
std::vector<int64_t> junctionsOf(const std::vector<RoadNetwork::Way>& ways) {
    std::vector<int64_t> uses;
    for (const RoadNetwork::Way& way : ways) {
        // The same test as in buildGraph: a way that yields no pieces must not split other ways
        // either.
        if (way.refs.size() < 2) continue;
        uses.insert(uses.end(), way.refs.begin(), way.refs.end());
        // The ends are entered a second time, so they count as used twice even when no other way
        // touches them. Ways 1-2-3-4 and 3-5 give 1,1,2,3,3,3,4,4,5,5 when sorted: 1, 3, 4 and 5
        // are junctions, while 2 stays inside a piece.
        uses.push_back(way.refs.front());
        uses.push_back(way.refs.back());
    }
    std::sort(uses.begin(), uses.end());
    std::vector<int64_t> junctions;
    for (size_t i = 0; i + 1 < uses.size(); ++i) {
        // Equal ids lie side by side after sorting; the look at the last junction keeps a node
        // used three times or more from being listed again.
        if (uses[i] == uses[i + 1] && (junctions.empty() || junctions.back() != uses[i])) junctions.push_back(uses[i]);
    }
    return junctions;
}

}  // namespace

void RoadNetwork::buildGraph(std::vector<Way>& ways) {
    // Taken from all ways before the loop, since the loop clears them one by one.
    const std::vector<int64_t> junctions = junctionsOf(ways);
    // Middles of ways that come back to their start, cut there.
    std::set<int64_t> cuts;
    const auto isJunction = [&](int64_t ref) {
        return std::binary_search(junctions.begin(), junctions.end(), ref) || cuts.count(ref) > 0;
    };
    // Shared by all ways, so that pieces meeting at a junction get the same node number.
    std::unordered_map<int64_t, uint32_t> nodeIds;
    for (Way& way : ways) {
        if (way.refs.size() < 2) {
            continue;
        }
        size_t start = 0;
        for (size_t i = 1; i < way.refs.size(); ++i) {
            if (!isJunction(way.refs[i]) && i + 1 < way.refs.size()) {
                continue;
            }
            // A piece that comes back to its own start is cut in the middle so
            // that every piece joins two different nodes.
            if (way.refs[i] == way.refs[start]) {
                // cleanWay left no equal neighbours, so a loop spans at least two steps and the
                // middle lies strictly between its ends. With start 0 and i 5 the cut is at 2,
                // giving the pieces 0 to 2 and 2 to 5.
                const size_t middle = start + (i - start) / 2;
                cuts.insert(way.refs[middle]);
                addPiece(way, start, middle, nodeIds);
                addPiece(way, middle, i, nodeIds);
            } else {
                addPiece(way, start, i, nodeIds);
            }
            // The next piece begins with the node that ended this one, so the junction's point is
            // in both.
            start = i;
        }
        // The pieces hold all the map needs of the way.
        way = Way();
    }
}

uint32_t RoadNetwork::nodeFor(const Way& way, size_t index, std::unordered_map<int64_t, uint32_t>& nodeIds) {
    // The current size is the number a new node will get; try_emplace ignores it when the node is
    // known. The push below must follow at once to keep numbers and positions in step.
    const auto [it, added] = nodeIds.try_emplace(way.refs[index], static_cast<uint32_t>(nodes_.size()));
    if (added) {
        nodes_.push_back(RoadNode{toUnits(way.locations[index]), way.refs[index]});
        extendBounds(nodes_.back().position);
    }
    return it->second;
}

// Both ends are inclusive, and `first` must lie before `last`. Each piece takes over the rule,
// name and lanes of its whole way.
void RoadNetwork::addPiece(const Way& way, size_t first, size_t last, std::unordered_map<int64_t, uint32_t>& nodeIds) {
    RoadPiece piece;
    piece.fromNode = nodeFor(way, first, nodeIds);
    piece.toNode = nodeFor(way, last, nodeIds);
    piece.rule = way.rule;
    piece.name = way.name;
    piece.wayId = way.id;
    piece.lanes = way.lanes;
    for (size_t i = first; i <= last; ++i) {
        piece.points.push_back(toUnits(way.locations[i]));
        extendBounds(piece.points.back());
        if (i > first) {
            // Measured between the coordinates of the extract, not the converted map points.
            piece.lengthMetres += osmium::geom::haversine::distance(way.locations[i - 1], way.locations[i]);
        }
    }
    stats_.totalLengthMetres += piece.lengthMetres;
    pieces_.push_back(std::move(piece));
}

void RoadNetwork::computeStats(const std::vector<Way>& ways) {
    std::set<std::string> names;
    for (const Way& way : ways) {
        if (way.refs.size() < 2) {
            ++stats_.droppedWays;
            continue;
        }
        const RoadRule& rule = way.rule;
        ++stats_.roadWays;
        ++stats_.waysPerClass[static_cast<size_t>(rule.roadClass)];
        stats_.linkWays += rule.link ? 1 : 0;
        // Turned ways are Forward by now, so they count here as well as under `reversedWays`.
        stats_.onewayWays += rule.oneway != Oneway::Both ? 1 : 0;
        stats_.reversedWays += way.reversed ? 1 : 0;
        stats_.roundaboutWays += rule.roundabout ? 1 : 0;
        stats_.tunnelWays += rule.tunnel ? 1 : 0;
        stats_.tollWays += rule.toll ? 1 : 0;
        stats_.speedTaggedWays += rule.speedTagged ? 1 : 0;
        if (!way.name.empty()) {
            names.insert(way.name);
        }
    }
    stats_.distinctNames = names.size();
    for (const Poi& poi : pois_) {
        stats_.speedCameras += poi.category.category == kSpeedCameraCategory ? 1 : 0;
    }
}

// `keepPiece` needs one entry for each piece. Nodes are marked first, then renumbered, then the
// pieces are copied with their new numbers. If the kept pieces use nodes 1 and 3 of four, `nodeOf`
// becomes -1, 0, -1, 1.
RoadNetwork RoadNetwork::part(const std::vector<bool>& keepPiece, int32_t southY, int32_t northY,
                              std::vector<int64_t>& nodeOf) const {
    RoadNetwork out;
    nodeOf.assign(nodes_.size(), -1);
    std::vector<bool> used(nodes_.size(), false);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        if (keepPiece[i]) used[pieces_[i].fromNode] = used[pieces_[i].toNode] = true;
    }
    for (size_t n = 0; n < nodes_.size(); ++n) {
        if (!used[n]) continue;
        nodeOf[n] = static_cast<int64_t>(out.nodes_.size());
        out.nodes_.push_back(nodes_[n]);
        out.extendBounds(nodes_[n].position);
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        if (!keepPiece[i]) continue;
        RoadPiece piece = pieces_[i];
        piece.fromNode = static_cast<uint32_t>(nodeOf[piece.fromNode]);
        piece.toNode = static_cast<uint32_t>(nodeOf[piece.toNode]);
        // Pieces are kept whole, so their points may carry the bounds beyond the two latitudes.
        for (const MapPoint p : piece.points) out.extendBounds(p);
        out.pieces_.push_back(std::move(piece));
    }
    // The north edge is excluded, so that a place exactly on the line between two neighbouring
    // parts goes to one of them only.
    const auto inside = [&](MapPoint p) { return p.y >= southY && p.y < northY; };
    for (const Place& place : places_) {
        if (!inside(place.position)) continue;
        out.places_.push_back(place);
        out.extendBounds(place.position);
    }
    for (const Poi& poi : pois_) {
        if (!inside(poi.position)) continue;
        out.pois_.push_back(poi);
        out.extendBounds(poi.position);
    }
    // The part reaches to the border between its latitudes.
    for (const std::vector<MapPoint>& border : landCover_.borders()) {
        for (const MapPoint p : border) {
            if (inside(p)) out.extendBounds(p);
        }
    }
    out.lines_ = lines_;
    out.addresses_ = addresses_;
    out.landCover_ = landCover_;
    out.restrictions_ = restrictions_;
    // The counts still describe the whole network, not this part.
    out.stats_ = stats_;
    out.timestamp_ = timestamp_;
    return out;
}

void RoadNetwork::extendBounds(MapPoint point) {
    // The first point sets all four sides; taking minimum and maximum against an unset rectangle
    // would mix its placeholder values into the bounds.
    if (bounds_.isUnset()) {
        bounds_ = MapRect{point.x, point.y, point.x, point.y};
        return;
    }
    bounds_.minX = std::min(bounds_.minX, point.x);
    bounds_.minY = std::min(bounds_.minY, point.y);
    bounds_.maxX = std::max(bounds_.maxX, point.x);
    bounds_.maxY = std::max(bounds_.maxY, point.y);
}

}  // namespace korvel::osm2map
