/*
 * Turns the tags of one map object into the converter's decisions: whether it is a drivable road
 * and how it is driven, a settlement, a point of interest or a drawn line. The functions work from
 * the tag list and constant tables and keep no state, so they can be called in any order.
 * classifyRoad() joins the access, direction and speed helpers into one rule. poiOf() adds name,
 * contact and address to the category that classifyPoi() finds by walking kPoiTags. An empty
 * optional means the object is not of that kind.
 */
#include "OsmRules.h"

#include <osmium/osm/tag.hpp>

#include "core/text/TextFold.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace korvel::osm2map {
namespace {

// Ties one exact highway value to its class; link picks the lower speed table and switches off the
// implied one-way of motorways.
struct HighwayKind {
    const char* value;
    RoadClass roadClass;
    bool link;
};

// A highway value that is not listed here, such as footway or track, is no road for
// classifyRoad().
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
// Like the table above, indexed by the number of the RoadClass, so both need one entry per class
// in enum order.
constexpr std::array<int, kRoadClassCount> kDefaultLinkSpeeds{60, 50, 50, 40, 40, 40, 30, 20};

// Country-coded implicit limits of the region ("CH:urban" and the like).
struct ImplicitSpeed {
    // Compared with everything after the first colon of the value, whatever country stands before
    // it.
    const char* suffix;
    int kmh;
};
// Both zone spellings are needed because only the first colon splits the value: "DE:zone:30"
// leaves "zone:30", while "DE:zone30" leaves "zone30".
constexpr std::array kImplicitSpeeds{
    ImplicitSpeed{"urban", 50},     ImplicitSpeed{"rural", 80},         ImplicitSpeed{"trunk", 100},
    ImplicitSpeed{"motorway", 120}, ImplicitSpeed{"living_street", 20}, ImplicitSpeed{"zone30", 30},
    ImplicitSpeed{"zone:30", 30},
};

// Accepts the null pointer that a tag lookup gives for an absent key, so callers can pass
// tags[...] unchecked.
bool equals(const char* text, const char* value) {
    return text != nullptr && std::strcmp(text, value) == 0;
}

// The most specific of the access tags that applies to cars decides.
bool closedToCars(const osmium::TagList& tags) {
    // The first key present ends the search whatever its value: motorcar=yes with access=no stays
    // open, because access is not reached. Values other than "no" and "private", such as
    // "destination", leave the road open.
    for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
        if (const char* value = tags[key]) {
            return equals(value, "no") || equals(value, "private");
        }
    }
    return false;
}

// An explicit tag wins over the implied direction, so a motorway tagged oneway=no is Both. A value
// not listed here, such as "reversible", falls through to the implied rules as if the tag were
// absent.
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

// Strips spaces only, not tabs or other white space, and gives an empty view when nothing else is
// left.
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

// For example, a motorway gives 120 and its link 60. The class must be one of the enum's values,
// since the index is not checked.
int defaultSpeed(RoadClass roadClass, bool link) {
    const auto index = static_cast<size_t>(roadClass);
    return link ? kDefaultLinkSpeeds[index] : kDefaultSpeeds[index];
}

// Tries the words first, then the country-coded forms, then a number with an optional unit. The
// result 0 makes classifyRoad() use the class default.
int parseMaxspeed(std::string_view value) {
    value = trim(value);
    // Several values ("50;80") for lanes or times: the first one counts.
    if (const size_t separator = value.find(';'); separator != std::string_view::npos) {
        value = trim(value.substr(0, separator));
    }
    // "none" means no limit and gets a fixed 130; "signals" means a changing limit, so it counts
    // as unreadable and gives 0.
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
        // A coded value with an unknown suffix stops here, so "DE:30" gives 0 and its digits are
        // not tried as a number.
        return 0;
    }
    int number = 0;
    // from_chars accepts neither leading spaces nor a plus sign, and reports an empty text or an
    // overflow as an error. It stops at the first character that is no digit, and the rest is
    // taken as the unit.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || number <= 0 || number > 300) {
        return 0;
    }
    // A decimal fraction ends up here as well: "7.5" reads as 7 with the unit ".5", which matches
    // nothing and gives 0.
    const std::string_view unit = trim(std::string_view(end, static_cast<size_t>(value.data() + value.size() - end)));
    if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph") {
        return number;
    }
    if (unit == "mph") {
        // Converts in whole numbers, with 500 added to round to the nearest: 30 mph gives (48270 +
        // 500) / 1000 = 48. The limit of 300 above applies to the number before this step.
        return (number * 1609 + 500) / 1000;
    }
    return 0;
}

std::optional<RoadRule> classifyRoad(const osmium::TagList& tags) {
    const char* highway = tags["highway"];
    // A way tagged area=yes is a surface rather than a line to drive along, so it is turned away
    // even with a known highway value.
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
        // Any value but "no" counts, so tunnel=building_passage is a tunnel too.
        rule.tunnel = tunnel != nullptr && !equals(tunnel, "no");
        rule.toll = equals(tags["toll"], "yes") || equals(tags["toll:motorcar"], "yes");
        // Needs the class, link and roundabout fields, so it has to follow the lines that set
        // them.
        rule.oneway = onewayOf(tags, rule.roadClass, rule.link, rule.roundabout);
        if (const char* maxspeed = tags["maxspeed"]) {
            rule.speedKmh = parseMaxspeed(maxspeed);
            // A maxspeed that is present but unreadable comes back as 0 and leaves speedTagged
            // false, which leads to the default below.
            rule.speedTagged = rule.speedKmh > 0;
        }
        if (!rule.speedTagged) {
            // living_street shares the Residential class, whose default is 40, so the tag value is
            // compared once more to give it 10 instead.
            rule.speedKmh = std::strcmp(highway, "living_street") == 0 ? 10 : defaultSpeed(rule.roadClass, rule.link);
        }
        return rule;
    }
    return std::nullopt;
}

// Only these four values count; others, such as suburb, and an absent place tag give nothing.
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

// The categories of the card's POI tables, in category order. The last
// one takes the named places that no other category fits.
constexpr std::array kCategories{
    PoiCategory{kSpeedCameraCategory, Safety, "speed camera"},
    PoiCategory{10, Motoring, "fuel"},
    PoiCategory{11, Motoring, "parking"},
    PoiCategory{12, Motoring, "charging station"},
    PoiCategory{13, Motoring, "car repair"},
    PoiCategory{14, Motoring, "car dealer"},
    PoiCategory{15, Motoring, "car wash"},
    PoiCategory{20, FoodAndDrink, "restaurant"},
    PoiCategory{21, FoodAndDrink, "cafe"},
    PoiCategory{22, FoodAndDrink, "fast food"},
    PoiCategory{23, FoodAndDrink, "pub"},
    PoiCategory{24, FoodAndDrink, "bar"},
    PoiCategory{30, Shopping, "supermarket"},
    PoiCategory{31, Shopping, "bakery"},
    PoiCategory{32, Shopping, "shop"},
    PoiCategory{40, Lodging, "hotel"},
    PoiCategory{41, Lodging, "guest house"},
    PoiCategory{42, Lodging, "camp site"},
    PoiCategory{50, Services, "bank"},
    PoiCategory{51, Services, "cash machine"},
    PoiCategory{52, Services, "post office"},
    PoiCategory{53, Services, "police"},
    PoiCategory{54, Services, "town hall"},
    PoiCategory{60, Health, "pharmacy"},
    PoiCategory{61, Health, "hospital"},
    PoiCategory{62, Health, "doctor"},
    PoiCategory{70, Leisure, "museum"},
    PoiCategory{71, Leisure, "attraction"},
    PoiCategory{72, Leisure, "viewpoint"},
    PoiCategory{73, Leisure, "castle"},
    PoiCategory{kOtherPlaceCategory, Services, "other place"},
};

// One rule from a tag to a category number; classifyPoi() takes the first row whose key, value and
// name condition all hold.
struct PoiTag {
    const char* key;
    const char* value;  // nullptr: any value
    uint16_t category;
    bool namedOnly = false;  // only a named object: an unnamed one is no place to look for
};

// First match wins, so specific entries precede the catch-all ones. The
// table in docs/poi-categories.md lists the same rules.
constexpr std::array kPoiTags{
    PoiTag{"highway", "speed_camera", kSpeedCameraCategory},
    PoiTag{"amenity", "fuel", 10},
    PoiTag{"amenity", "parking", 11},
    PoiTag{"amenity", "charging_station", 12},
    PoiTag{"shop", "car_repair", 13},
    PoiTag{"shop", "car", 14},
    PoiTag{"amenity", "car_rental", 14},
    PoiTag{"amenity", "car_wash", 15},
    PoiTag{"amenity", "restaurant", 20},
    PoiTag{"amenity", "cafe", 21},
    PoiTag{"amenity", "ice_cream", 21},
    PoiTag{"amenity", "fast_food", 22},
    PoiTag{"amenity", "food_court", 22},
    PoiTag{"amenity", "pub", 23},
    PoiTag{"amenity", "biergarten", 23},
    PoiTag{"amenity", "bar", 24},
    PoiTag{"amenity", "nightclub", 24},
    PoiTag{"shop", "supermarket", 30},
    PoiTag{"shop", "convenience", 30},
    PoiTag{"shop", "bakery", 31},
    PoiTag{"shop", nullptr, 32},
    PoiTag{"craft", nullptr, 32, true},
    PoiTag{"tourism", "hotel", 40},
    PoiTag{"tourism", "motel", 40},
    PoiTag{"tourism", "guest_house", 41},
    PoiTag{"tourism", "hostel", 41},
    PoiTag{"tourism", "chalet", 41},
    PoiTag{"tourism", "apartment", 41},
    PoiTag{"tourism", "alpine_hut", 41},
    PoiTag{"tourism", "wilderness_hut", 41},
    PoiTag{"tourism", "camp_site", 42},
    PoiTag{"tourism", "caravan_site", 42},
    PoiTag{"amenity", "bank", 50},
    PoiTag{"amenity", "bureau_de_change", 50},
    PoiTag{"amenity", "atm", 51},
    PoiTag{"amenity", "post_office", 52},
    PoiTag{"amenity", "police", 53},
    PoiTag{"amenity", "townhall", 54},
    PoiTag{"amenity", "pharmacy", 60},
    PoiTag{"healthcare", "pharmacy", 60},
    PoiTag{"amenity", "hospital", 61},
    PoiTag{"amenity", "clinic", 61},
    PoiTag{"healthcare", "hospital", 61},
    PoiTag{"healthcare", "clinic", 61},
    PoiTag{"amenity", "doctors", 62},
    PoiTag{"amenity", "dentist", 62},
    PoiTag{"amenity", "veterinary", 62},
    PoiTag{"healthcare", nullptr, 62, true},
    PoiTag{"tourism", "museum", 70},
    PoiTag{"tourism", "gallery", 70},
    PoiTag{"amenity", "arts_centre", 70},
    PoiTag{"tourism", "attraction", 71},
    PoiTag{"tourism", "artwork", 71},
    PoiTag{"tourism", "zoo", 71},
    PoiTag{"tourism", "theme_park", 71},
    PoiTag{"tourism", "viewpoint", 72},
    PoiTag{"historic", "castle", 73},
    PoiTag{"historic", "fort", 73},
    PoiTag{"historic", nullptr, 71, true},
};

// Keys whose named objects are places a driver looks for: the ones no rule
// above fits take the general category.
constexpr std::array kPlaceKeys{"amenity", "shop",  "tourism",    "leisure", "historic",
                                "office",  "craft", "healthcare", "sport",   "man_made"};

// Asked only for named objects that no row of kPoiTags took, since railway and public_transport
// are not among kPlaceKeys.
bool isStation(const osmium::TagList& tags) {
    const char* railway = tags["railway"];
    return equals(railway, "station") || equals(railway, "halt") || tags.has_tag("public_transport", "station");
}

}  // namespace

const char* poiCategoryName(uint16_t category) {
    for (const PoiCategory& c : kCategories)
        if (c.category == category) return c.name;
    return "";
}

// Goes through the same table as poiCategoryName(), so a name given by that function leads back to
// its category.
std::optional<uint16_t> poiCategoryNamed(std::string_view name) {
    for (const PoiCategory& c : kCategories)
        if (accentFoldedEquals(c.name, name)) return c.category;
    return std::nullopt;
}

// Runs in two stages: the rows of kPoiTags, then the general category for named objects only. A
// named man_made=tower fits no row and becomes kOtherPlaceCategory; without a name it gives
// nothing.
std::optional<PoiCategory> classifyPoi(const osmium::TagList& tags) {
    auto categoryOf = [](uint16_t number) {
        // The search result is used without an end check, so a number used in kPoiTags must also
        // stand in kCategories.
        return *std::find_if(kCategories.begin(), kCategories.end(),
                             [&](const PoiCategory& c) { return c.category == number; });
    };
    const char* name = tags["name"];
    // An empty name tag counts as no name.
    const bool named = name != nullptr && *name != '\0';
    // The order of the table decides, not that of the object's tags: amenity=fuel with
    // shop=convenience is fuel, and shop=bakery meets its own row before the one for any shop. An
    // unnamed craft=carpenter passes over its row because of namedOnly, while an unnamed parking
    // is kept.
    for (const PoiTag& poi : kPoiTags) {
        const char* value = tags[poi.key];
        if (value != nullptr && (poi.value == nullptr || std::strcmp(value, poi.value) == 0) &&
            (named || !poi.namedOnly))
            return categoryOf(poi.category);
    }
    if (!named) return std::nullopt;
    const bool place = isStation(tags) || std::any_of(kPlaceKeys.begin(), kPlaceKeys.end(), [&](const char* key) {
                           const char* value = tags[key];
                           // A value of "no" says that the object lacks the thing, so leisure=no
                           // alone does not make a named object a place.
                           return value != nullptr && !equals(value, "no");
                       });
    if (place) return categoryOf(kOtherPlaceCategory);
    return std::nullopt;
}

namespace {

// A tag's value under its plain key or its "contact:" form.
std::string contactTag(const osmium::TagList& tags, const std::string& key) {
    // The plain key wins when both forms are present, even if its value is empty.
    const char* value = tags[key.c_str()];
    if (value == nullptr) value = tags[("contact:" + key).c_str()];
    return value != nullptr ? value : "";
}

// "Street 12, 9490 Town" from the address tags, leaving out what is missing.
std::string addressOf(const osmium::TagList& tags) {
    // Puts the separator only between two texts that are both there. It starts from an empty
    // string because a tag lookup can give null, which must not become a std::string.
    auto join = [](std::string first, const char* second, const char* separator) {
        if (second == nullptr || *second == '\0') return first;
        return first.empty() ? std::string(second) : first + separator + second;
    };
    const std::string street = join(join("", tags["addr:street"], " "), tags["addr:housenumber"], " ");
    const std::string town = join(join("", tags["addr:postcode"], " "), tags["addr:city"], " ");
    // With no postcode and no city the street stands alone without a comma; with no street and
    // house number the town does.
    return join(street, town.empty() ? nullptr : town.c_str(), ", ");
}

}  // namespace

// Classifies first, so the contact and address strings are built only for objects that are kept.
std::optional<Poi> poiOf(const osmium::TagList& tags, MapPoint position, int64_t osmId) {
    const auto category = classifyPoi(tags);
    if (!category) return std::nullopt;
    const char* name = tags["name"];
    return Poi{*category, name != nullptr ? name : "", position, osmId,
               PoiContact{contactTag(tags, "phone"), contactTag(tags, "fax"), contactTag(tags, "email"),
                          contactTag(tags, "website"), addressOf(tags)}};
}

// The pointer leads to a constant table that lives as long as the program, so the caller must not
// free it.
const PoiCategory* poiCategories(size_t& count) {
    count = kCategories.size();
    return kCategories.data();
}

std::optional<uint8_t> lineLayerOf(const osmium::TagList& tags) {
    // Water is tested first and wins if a way carries both tags. Of the railways only railway=rail
    // is drawn, so a tram line gives nothing.
    if (tags.has_tag("waterway", "river") || tags.has_tag("waterway", "canal")) return kWaterLineTag;
    if (tags.has_tag("railway", "rail")) return kRailwayLineTag;
    return std::nullopt;
}

}  // namespace korvel::osm2map
