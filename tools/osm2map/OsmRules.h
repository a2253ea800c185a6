// How the converter reads OpenStreetMap tags: which ways are drivable roads and
// with which class, direction, speed and form; which nodes are settlements and
// points of interest. The converter and the tests on the converted map share
// these rules so that both count the same things.
#pragma once

#include "geometry/MapPoint.h"
#include "mapdata/MapCodes.h"
#include "mapdata/PoiDetailTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace osmium {
class TagList;
}

namespace korvel::osm2map {

// Road classes from the most to the least important; the number is the class
// code of the map's road elements and links.
enum class RoadClass : uint8_t {
    Motorway = 0,
    Trunk = 1,
    Primary = 2,
    Secondary = 3,
    Tertiary = 4,
    Unclassified = 5,
    Residential = 6,
    Service = 7,
};
inline constexpr int kRoadClassCount = 8;

// Direction of travel relative to the order of the way's nodes.
enum class Oneway : uint8_t { Both, Forward, Backward };

struct RoadRule {
    RoadClass roadClass = RoadClass::Service;
    bool link = false;        // a *_link road joining two roads
    bool roundabout = false;  // junction=roundabout or circular
    bool tunnel = false;
    bool toll = false;
    Oneway oneway = Oneway::Both;
    int speedKmh = 0;          // from maxspeed, else the class default
    bool speedTagged = false;  // maxspeed was present and readable
};

// The rule for a way, or nothing when the way is not a drivable road.
std::optional<RoadRule> classifyRoad(const osmium::TagList& tags);

// A maxspeed value in km/h ("50", "30 mph", "none", "CH:urban", "walk" ...);
// 0 when the value cannot be read.
int parseMaxspeed(std::string_view value);

// The speed assumed on a road without a readable maxspeed, in km/h.
int defaultSpeed(RoadClass roadClass, bool link);

// Settlements, largest first; the number is the class of the place label.
enum class PlaceKind : uint8_t {
    City = kNameKindCity,
    Town = kNameKindTown,
    Village = kNameKindVillage,
    Hamlet = kNameKindHamlet
};

std::optional<PlaceKind> classifyPlace(const osmium::TagList& tags);

// A point-of-interest category of the map: category number (below 363) and
// its group (below 34).
struct PoiCategory {
    uint16_t category = 0;
    uint16_t group = 0;
    const char* name = "";
};

inline constexpr uint16_t kSpeedCameraCategory = 1;
// The general category: a named place (amenity, shop, tourism, leisure,
// historic, office, craft, healthcare, sport, man_made, a station) that no
// other category fits.
inline constexpr uint16_t kOtherPlaceCategory = 99;

// The category of a node, way or relation, or nothing when it is no point
// of interest the map carries. Named places are never left out.
std::optional<PoiCategory> classifyPoi(const osmium::TagList& tags);
struct Poi {
    PoiCategory category;
    std::string name;
    MapPoint position;
    int64_t osmId = 0;  // ways and relations carry their own id
    PoiContact contact;
};

// The point of interest of an object's tags at a position (its node, or
// the centre of its way or relation); nothing when it is none.
std::optional<Poi> poiOf(const osmium::TagList& tags, MapPoint position, int64_t osmId);

// The converter's name of a category ("" for one it does not make).
const char* poiCategoryName(uint16_t category);
// The category of that name, accents and case aside.
std::optional<uint16_t> poiCategoryNamed(std::string_view name);

// Line layers of the map drawing: rivers and canals, railways.
constexpr uint8_t kWaterLineTag = 13;
constexpr uint8_t kRailwayLineTag = 12;
// The line layer of a way, if it is drawn as one.
std::optional<uint8_t> lineLayerOf(const osmium::TagList& tags);

// Every category the converter can give, in category order.
const PoiCategory* poiCategories(size_t& count);

}  // namespace korvel::osm2map
