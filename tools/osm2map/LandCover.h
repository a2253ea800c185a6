// The land cover of an extract drawn under the roads: water, woods and parks,
// built-up and industrial land and buildings as area polygons of the map's
// area layers, and the country border as a line. Areas come from closed ways
// and from multipolygon relations whose members the extract holds; the holes
// of a multipolygon are joined to its outer ring by a cut, so that every area
// is one ring that leaves its holes empty.
#pragma once

#include "NodeIndex.h"
#include "OsmRules.h"
#include "geometry/MapPoint.h"
#include "mapdata/MapCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osmium {
class TagList;
}

namespace korvel::osm2map {

// The line layer of the country border: the thin lines, drawn with the roads
// on the vector map.
constexpr uint8_t kBorderLineTag = 8;

// The area layer of a closed way or multipolygon, if it is drawn as one.
std::optional<uint8_t> areaLayerOf(const osmium::TagList& tags);
// True for the tags of a country border (an administrative boundary of
// level 2).
bool isCountryBorder(const osmium::TagList& tags);

struct LandArea {
    uint8_t layer = 0;
    std::vector<MapPoint> ring;  // open: the last point does not repeat the first
    int64_t osmId = 0;           // the area's id: way id × 2, or relation id × 2 + 1
};

// An administrative boundary of level 2, 6 or 8 (country, district,
// municipality) that the extract holds whole: its rings, outer and inner,
// decide by the even-odd rule what lies inside.
struct AdminArea {
    int level = 0;
    std::string name;
    std::string englishName;  // "name:en" when it differs from the name
    int64_t osmId = 0;
    std::vector<std::vector<MapPoint>> rings;
    bool contains(MapPoint p) const;
    // The centre of the largest ring's area.
    MapPoint centre() const;
};

class LandCover {
public:
    // Reads the areas and border lines of an extract; false with a message
    // when the extract cannot be read.
    bool load(const std::string& path, NodeIndex& nodes, std::string& error);

    const std::vector<LandArea>& areas() const { return areas_; }
    // Hands the areas over, leaving none: the map builder moves their rings
    // into the map instead of copying them.
    std::vector<LandArea> takeAreas() { return std::exchange(areas_, {}); }
    // Border ways, each as a polyline.
    const std::vector<std::vector<MapPoint>>& borders() const { return borders_; }
    // Boundaries cut by the extract's edge are missing: their relations
    // never assemble.
    const std::vector<AdminArea>& adminAreas() const { return adminAreas_; }

    // The points of interest mapped as multipolygon relations, handed over
    // to the road network's list.
    std::vector<Poi> takeRelationPois() { return std::exchange(relationPois_, {}); }

private:
    std::vector<AdminArea> adminAreas_;
    std::vector<Poi> relationPois_;
    std::vector<LandArea> areas_;
    std::vector<std::vector<MapPoint>> borders_;
};

// One ring from an outer ring and its holes: each hole, turned against the
// outer ring, is spliced in at its point nearest to the ring built so far.
std::vector<MapPoint> joinHoles(std::vector<MapPoint> outer, const std::vector<std::vector<MapPoint>>& holes);

}  // namespace korvel::osm2map
