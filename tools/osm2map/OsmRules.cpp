#include "OsmRules.h"

#include <osmium/osm/tag.hpp>

#include "core/text/TextFold.h"

#include <array>
#include <charconv>
#include <cstring>

namespace korvel::osm2map {
namespace {

struct HighwayKind {
    const char* value;
    RoadClass roadClass;
    bool link;
};

constexpr std::array kHighways{
    HighwayKind{"motorway", RoadClass::Motorway, false},
    HighwayKind{"motorway_link", RoadClass::Motorway, true},
    HighwayKind{"trunk", RoadClass::Trunk, false},
    HighwayKind{"trunk_link", RoadClass::Trunk, true},
    HighwayKind{"primary", RoadClass::Primary, false},
    HighwayKind{"primary_link", RoadClass::Primary, true},
    HighwayKind{"secondary", RoadClass::Secondary, false},
    HighwayKind{"secondary_link", RoadClass::Secondary, true},
    HighwayKind{"tertiary", RoadClass::Tertiary, false},
    HighwayKind{"tertiary_link", RoadClass::Tertiary, true},
    HighwayKind{"unclassified", RoadClass::Unclassified, false},
    HighwayKind{"residential", RoadClass::Residential, false},
    HighwayKind{"living_street", RoadClass::Residential, false},
    HighwayKind{"service", RoadClass::Service, false},
};

// Speeds in km/h by class for main roads and for their links.
constexpr std::array<int, kRoadClassCount> kDefaultSpeeds{120, 100, 80, 70, 60, 50, 40, 20};
constexpr std::array<int, kRoadClassCount> kDefaultLinkSpeeds{60, 50, 50, 40, 40, 40, 30, 20};

// Country-coded implicit limits of the region ("CH:urban" and the like).
struct ImplicitSpeed {
    const char* suffix;
    int kmh;
};
constexpr std::array kImplicitSpeeds{
    ImplicitSpeed{"urban", 50},     ImplicitSpeed{"rural", 80},         ImplicitSpeed{"trunk", 100},
    ImplicitSpeed{"motorway", 120}, ImplicitSpeed{"living_street", 20}, ImplicitSpeed{"zone30", 30},
    ImplicitSpeed{"zone:30", 30},
};

bool equals(const char* text, const char* value) {
    return text != nullptr && std::strcmp(text, value) == 0;
}

// The most specific of the access tags that applies to cars decides.
bool closedToCars(const osmium::TagList& tags) {
    for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
        if (const char* value = tags[key]) {
            return equals(value, "no") || equals(value, "private");
        }
    }
    return false;
}

Oneway onewayOf(const osmium::TagList& tags, RoadClass roadClass, bool link, bool roundabout) {
    const char* value = tags["oneway"];
    if (equals(value, "yes") || equals(value, "true") || equals(value, "1")) {
        return Oneway::Forward;
    }
    if (equals(value, "-1") || equals(value, "reverse")) {
        return Oneway::Backward;
    }
    if (equals(value, "no") || equals(value, "false") || equals(value, "0")) {
        return Oneway::Both;
    }
    // Roundabouts and motorways are one-way without saying so.
    if (roundabout || (roadClass == RoadClass::Motorway && !link)) {
        return Oneway::Forward;
    }
    return Oneway::Both;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

int defaultSpeed(RoadClass roadClass, bool link) {
    const auto index = static_cast<size_t>(roadClass);
    return link ? kDefaultLinkSpeeds[index] : kDefaultSpeeds[index];
}

int parseMaxspeed(std::string_view value) {
    value = trim(value);
    // Several values ("50;80") for lanes or times: the first one counts.
    if (const size_t separator = value.find(';'); separator != std::string_view::npos) {
        value = trim(value.substr(0, separator));
    }
    if (value == "none" || value == "signals") {
        return value == "none" ? 130 : 0;
    }
    if (value == "walk") {
        return 7;
    }
    if (const size_t colon = value.find(':'); colon != std::string_view::npos) {
        const std::string_view suffix = value.substr(colon + 1);
        for (const ImplicitSpeed& implicit : kImplicitSpeeds) {
            if (suffix == implicit.suffix) {
                return implicit.kmh;
            }
        }
        return 0;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || number <= 0 || number > 300) {
        return 0;
    }
    const std::string_view unit = trim(std::string_view(end, static_cast<size_t>(value.data() + value.size() - end)));
    if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph") {
        return number;
    }
    if (unit == "mph") {
        return (number * 1609 + 500) / 1000;
    }
    return 0;
}

std::optional<RoadRule> classifyRoad(const osmium::TagList& tags) {
    const char* highway = tags["highway"];
    if (highway == nullptr || equals(tags["area"], "yes") || closedToCars(tags)) {
        return std::nullopt;
    }
    for (const HighwayKind& kind : kHighways) {
        if (std::strcmp(highway, kind.value) != 0) {
            continue;
        }
        RoadRule rule;
        rule.roadClass = kind.roadClass;
        rule.link = kind.link;
        const char* junction = tags["junction"];
        rule.roundabout = equals(junction, "roundabout") || equals(junction, "circular");
        const char* tunnel = tags["tunnel"];
        rule.tunnel = tunnel != nullptr && !equals(tunnel, "no");
        rule.toll = equals(tags["toll"], "yes") || equals(tags["toll:motorcar"], "yes");
        rule.oneway = onewayOf(tags, rule.roadClass, rule.link, rule.roundabout);
        if (const char* maxspeed = tags["maxspeed"]) {
            rule.speedKmh = parseMaxspeed(maxspeed);
            rule.speedTagged = rule.speedKmh > 0;
        }
        if (!rule.speedTagged) {
            rule.speedKmh = std::strcmp(highway, "living_street") == 0 ? 10 : defaultSpeed(rule.roadClass, rule.link);
        }
        return rule;
    }
    return std::nullopt;
}

std::optional<PlaceKind> classifyPlace(const osmium::TagList& tags) {
    const char* place = tags["place"];
    if (equals(place, "city")) {
        return PlaceKind::City;
    }
    if (equals(place, "town")) {
        return PlaceKind::Town;
    }
    if (equals(place, "village")) {
        return PlaceKind::Village;
    }
    if (equals(place, "hamlet")) {
        return PlaceKind::Hamlet;
    }
    return std::nullopt;
}

namespace {

// Groups of the categories.
enum : uint16_t {
    Motoring = 1,
    FoodAndDrink = 2,
    Shopping = 3,
    Lodging = 4,
    Services = 5,
    Health = 6,
    Safety = 7,
    Leisure = 8
};

struct PoiTag {
    const char* key;
    const char* value;  // nullptr: any value
    PoiCategory category;
};

// First match wins, so specific entries precede the catch-all ones.
constexpr std::array kPoiTags{
    PoiTag{"highway", "speed_camera", {kSpeedCameraCategory, Safety, "speed camera"}},
    PoiTag{"amenity", "fuel", {10, Motoring, "fuel"}},
    PoiTag{"amenity", "parking", {11, Motoring, "parking"}},
    PoiTag{"amenity", "charging_station", {12, Motoring, "charging station"}},
    PoiTag{"shop", "car_repair", {13, Motoring, "car repair"}},
    PoiTag{"shop", "car", {14, Motoring, "car dealer"}},
    PoiTag{"amenity", "car_wash", {15, Motoring, "car wash"}},
    PoiTag{"amenity", "restaurant", {20, FoodAndDrink, "restaurant"}},
    PoiTag{"amenity", "cafe", {21, FoodAndDrink, "cafe"}},
    PoiTag{"amenity", "fast_food", {22, FoodAndDrink, "fast food"}},
    PoiTag{"amenity", "pub", {23, FoodAndDrink, "pub"}},
    PoiTag{"amenity", "bar", {24, FoodAndDrink, "bar"}},
    PoiTag{"shop", "supermarket", {30, Shopping, "supermarket"}},
    PoiTag{"shop", "bakery", {31, Shopping, "bakery"}},
    PoiTag{"shop", nullptr, {32, Shopping, "shop"}},
    PoiTag{"tourism", "hotel", {40, Lodging, "hotel"}},
    PoiTag{"tourism", "guest_house", {41, Lodging, "guest house"}},
    PoiTag{"tourism", "camp_site", {42, Lodging, "camp site"}},
    PoiTag{"amenity", "bank", {50, Services, "bank"}},
    PoiTag{"amenity", "atm", {51, Services, "cash machine"}},
    PoiTag{"amenity", "post_office", {52, Services, "post office"}},
    PoiTag{"amenity", "police", {53, Services, "police"}},
    PoiTag{"amenity", "townhall", {54, Services, "town hall"}},
    PoiTag{"amenity", "pharmacy", {60, Health, "pharmacy"}},
    PoiTag{"amenity", "hospital", {61, Health, "hospital"}},
    PoiTag{"amenity", "doctors", {62, Health, "doctor"}},
    PoiTag{"tourism", "museum", {70, Leisure, "museum"}},
    PoiTag{"tourism", "attraction", {71, Leisure, "attraction"}},
    PoiTag{"tourism", "viewpoint", {72, Leisure, "viewpoint"}},
    PoiTag{"historic", "castle", {73, Leisure, "castle"}},
};

constexpr std::array kCategories = [] {
    std::array<PoiCategory, kPoiTags.size()> categories{};
    for (size_t i = 0; i < kPoiTags.size(); ++i) {
        categories[i] = kPoiTags[i].category;
    }
    return categories;
}();

}  // namespace

const char* poiCategoryName(uint16_t category) {
    for (const PoiTag& poi : kPoiTags)
        if (poi.category.category == category) return poi.category.name;
    return "";
}

std::optional<uint16_t> poiCategoryNamed(std::string_view name) {
    for (const PoiTag& poi : kPoiTags)
        if (accentFoldedEquals(poi.category.name, name)) return poi.category.category;
    return std::nullopt;
}

std::optional<PoiCategory> classifyPoi(const osmium::TagList& tags) {
    for (const PoiTag& poi : kPoiTags) {
        const char* value = tags[poi.key];
        if (value != nullptr && (poi.value == nullptr || std::strcmp(value, poi.value) == 0)) {
            return poi.category;
        }
    }
    return std::nullopt;
}

const PoiCategory* poiCategories(size_t& count) {
    count = kCategories.size();
    return kCategories.data();
}

std::optional<uint8_t> lineLayerOf(const osmium::TagList& tags) {
    if (tags.has_tag("waterway", "river") || tags.has_tag("waterway", "canal")) return kWaterLineTag;
    if (tags.has_tag("railway", "rail")) return kRailwayLineTag;
    return std::nullopt;
}

}  // namespace korvel::osm2map
