// The road network, settlements and points of interest read from an
// OpenStreetMap extract: drivable ways split into pieces between junctions,
// ready to become road elements and routing links of a map.
#pragma once

#include "JunctionLanes.h"
#include "LandCover.h"
#include "NodeIndex.h"
#include "OsmRules.h"
#include "geometry/MapPoint.h"
#include "mapdata/PoiDetailTable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel::osm2map {

// A routing node: a junction of drivable ways or the end of one.
struct RoadNode {
    MapPoint position;
    int64_t osmId = 0;
};

// A stretch of road between two routing nodes: one road element of the map.
// The points run from `fromNode` to `toNode`; a one-way piece is always
// drivable in that order (ways tagged oneway=-1 are turned round).
struct RoadPiece {
    uint32_t fromNode = 0;
    uint32_t toNode = 0;
    std::vector<MapPoint> points;
    RoadRule rule;
    std::string name;
    int64_t wayId = 0;
    double lengthMetres = 0;
    // The way's lanes; forward runs from `fromNode` to `toNode`.
    SharedLanes lanes;
};

struct Place {
    PlaceKind kind = PlaceKind::Hamlet;
    std::string name;
    MapPoint position;
    int64_t osmId = 0;
};

// An address of the extract that names its street, with its postal code
// or its house number (either may be empty) and the town it names.
struct Address {
    std::string postcode;
    std::string street;
    MapPoint position;
    std::string houseNumber;
    std::string city;
};

// A line of a drawn line layer: rivers and canals, railways.
struct MapLine {
    uint8_t tag = 0;
    std::vector<MapPoint> points;
};

// A turn restriction of the extract: from a way over a node onto a way,
// either forbidden (no_*) or the only way allowed (only_*).
struct TurnRestriction {
    int64_t relationId = 0;
    int64_t fromWay = 0;
    int64_t viaNode = 0;
    int64_t toWay = 0;
    bool only = false;
};

struct NetworkStats {
    size_t roadWays = 0;     // drivable ways kept
    size_t droppedWays = 0;  // drivable ways with fewer than two known nodes
    size_t waysPerClass[kRoadClassCount] = {};
    size_t linkWays = 0;
    size_t onewayWays = 0;
    size_t reversedWays = 0;  // oneway=-1
    size_t roundaboutWays = 0;
    size_t tunnelWays = 0;
    size_t tollWays = 0;
    size_t speedTaggedWays = 0;
    size_t distinctNames = 0;
    double totalLengthMetres = 0;
    size_t speedCameras = 0;
};

class RoadNetwork {
public:
    // A drivable way as read, before it is split into pieces.
    struct Way;

    // Reads an extract (.osm.pbf or .osm); false with a message on failure.
    bool load(const std::string& path, std::string& error);
    // The same, leaving the locations of every node in `nodes` for the
    // landmark reader, so that the extract's nodes are read once.
    bool load(const std::string& path, NodeIndex& nodes, std::string& error);

    const std::vector<RoadNode>& nodes() const { return nodes_; }
    const std::vector<RoadPiece>& pieces() const { return pieces_; }
    // Hands the pieces over, leaving none: the map builder moves their
    // points into the map instead of copying them.
    std::vector<RoadPiece> takePieces() { return std::exchange(pieces_, {}); }
    const std::vector<Place>& places() const { return places_; }
    const std::vector<Poi>& pois() const { return pois_; }
    const std::vector<Address>& addresses() const { return addresses_; }
    // Drawn lines: rivers and canals, railways and the country border.
    const std::vector<MapLine>& lines() const { return lines_; }
    // Hands the lines and the land cover's areas over, leaving none, so that
    // the map holds the only copy.
    std::vector<MapLine> takeLines() { return std::exchange(lines_, {}); }
    std::vector<LandArea> takeLandAreas() { return landCover_.takeAreas(); }
    // Water, woods, built-up land and buildings drawn under the roads.
    const LandCover& landCover() const { return landCover_; }
    // Restrictions with one from way, one via node and one to way.
    const std::vector<TurnRestriction>& restrictions() const { return restrictions_; }
    const NetworkStats& stats() const { return stats_; }
    // The area covered by the roads, places, points of interest and the
    // country border.
    MapRect bounds() const { return bounds_; }
    // The middle of those bounds.
    MapPoint middle() const {
        return MapPoint{static_cast<int32_t>((int64_t{bounds_.minX} + bounds_.maxX) / 2),
                        static_cast<int32_t>((int64_t{bounds_.minY} + bounds_.maxY) / 2)};
    }
    // When the data was taken, "YYYY-MM-DDThh:mm:ssZ"; empty when unknown.
    const std::string& timestamp() const { return timestamp_; }

    // The part of the network made of the kept pieces and their nodes
    // (renumbered in their old order; `nodeOf` gives each old node its new
    // number or -1), with the places and points of interest between the two
    // latitudes (world units, south inclusive). Lines, land cover, addresses and
    // restrictions are carried whole: the map cuts them to its own area.
    RoadNetwork part(const std::vector<bool>& keepPiece, int32_t southY, int32_t northY,
                     std::vector<int64_t>& nodeOf) const;

private:
    void buildGraph(std::vector<Way>& ways);
    void addPiece(const Way& way, size_t first, size_t last, std::unordered_map<int64_t, uint32_t>& nodeIds);
    uint32_t nodeFor(const Way& way, size_t index, std::unordered_map<int64_t, uint32_t>& nodeIds);
    void computeStats(const std::vector<Way>& ways);
    void extendBounds(MapPoint point);

    std::vector<RoadNode> nodes_;
    std::vector<RoadPiece> pieces_;
    std::vector<Place> places_;
    std::vector<Poi> pois_;
    std::vector<Address> addresses_;
    std::vector<MapLine> lines_;
    LandCover landCover_;
    std::vector<TurnRestriction> restrictions_;
    NetworkStats stats_;
    MapRect bounds_;
    std::string timestamp_;
};

}  // namespace korvel::osm2map
