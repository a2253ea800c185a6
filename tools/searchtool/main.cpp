// searchtool CARD --town TEXT [--street TEXT [--number N | --crossing TEXT]]
//   runs the town search of the card's map (the card folder, its Korvel
//   folder or one map file) and prints, best first:
//   town "NAME" LAT,LON
//   With --street, the streets of the best town (and of its enclosing area):
//   street "NAME" "TOWN" LAT,LON
//   With --number, the house of that number on the best street:
//   address "STREET N" "TOWN" LAT,LON, with " approx" at the end when the
//   position is that of the nearest number the street has. A lettered
//   number ("12a") goes to its whole number N, flagged approx.
//   With --crossing, the streets crossing the best street:
//   crossing "STREET" "OTHER" LAT,LON
// searchtool CARD --postcode TEXT
//   the postal codes beginning with TEXT, each with the town of its first
//   street: postcode "CODE" "TOWN" LAT,LON
// searchtool CARD --poi TEXT [--near LAT,LON] [--category NAME]
//   the points of interest whose names hold TEXT (empty: all), of the
//   converter's category NAME, near the point (else the middle of the
//   map), nearest first: poi "NAME" "CATEGORY" LAT,LON DIST m
// searchtool CARD --coordinates "TEXT"
//   types the latitude (the text up to E or W) and the longitude (the rest)
//   key by key into the coordinate fields and prints
//   position LAT,LON
// Latitudes and longitudes carry 6 decimals. Exit status 0 with results;
// "no result" and 1 without; 2 on a usage error.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "OsmRules.h"
#include "core/text/HouseNumberText.h"
#include "core/text/TextFold.h"
#include "datafile/PageCache.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "routing/ToolRoute.h"
#include "search/CoordinateField.h"
#include "search/SearchEngines.h"
#include "usage/ToolUsage.h"

namespace korvel {
namespace {

constexpr int kNoResult = 1;

const char kUsage[] =
    "usage: searchtool CARD --town TEXT [--street TEXT [--number N | --crossing TEXT]]\n"
    "       searchtool CARD --postcode TEXT\n"
    "       searchtool CARD --poi TEXT [--near LAT,LON] [--category NAME]\n"
    "       searchtool CARD --coordinates \"TEXT\"\n"
    "  searches the map of a card (its folder, its Korvel folder or one map file)\n"
    "  --town         prints town \"NAME\" LAT,LON lines, best first\n"
    "  --street       prints street \"NAME\" \"TOWN\" LAT,LON lines of the best town\n"
    "  --number       prints address \"STREET N\" \"TOWN\" LAT,LON of the best street,\n"
    "                 flagged approx at the nearest number the street has (12a: 12, approx)\n"
    "  --crossing     prints crossing \"STREET\" \"OTHER\" LAT,LON of the best street\n"
    "  --poi          prints poi \"NAME\" \"CATEGORY\" LAT,LON DIST m, nearest first (near the point,\n"
    "                 else the middle of the map)\n"
    "  --postcode     prints postcode \"CODE\" \"TOWN\" LAT,LON of the codes beginning with TEXT\n"
    "  --coordinates  prints position LAT,LON of a latitude (up to E or W) and a longitude\n"
    "  exit 0 with results, 1 with \"no result\", 2 on a usage error\n";

int noResult(const std::string& why = {}) {
    if (!why.empty()) std::fprintf(stderr, "searchtool: %s\n", why.c_str());
    std::printf("no result\n");
    return kNoResult;
}

// Keeps the records of one type.
template <typename Record>
class ListSink : public SearchResultSink {
public:
    explicit ListSink(uint16_t type) : type_(type) {}
    void begin(int32_t, int32_t) override {}
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        if (record->type == type_) rows.emplace_back(static_cast<Record*>(record.release()));
        keptCount = static_cast<uint32_t>(rows.size());
        return true;
    }
    std::vector<std::unique_ptr<Record>> rows;

private:
    uint16_t type_;
};
using RowSink = ListSink<SearchResultRecord>;

// Names equal to the typed text first, then names that begin with it, then
// the rest in the engine's order.
int rankOf(const std::string& name, const std::string& typed) {
    if (accentFoldedEquals(name, typed)) return 0;
    if (foldedCompareN(typed, name, -1) == 0) return 1;
    return 2;
}

void printPosition(MapPoint at) {
    std::printf("%.6f,%.6f", GeoAngle::unitsToDegrees(at.y), GeoAngle::unitsToDegrees(at.x));
}

// The card's maps with the active search engine on the current country's.
class CardSearch {
public:
    // Empty on success, else why the card cannot be searched.
    std::string open(const std::string& card) {
        if (!maps_.open(card)) return "no usable map in " + card;
        MapRegistry& registry = maps_.registry();
        if (registry.currentCountry == kNoCountry)
            registry.currentCountry = registry.entry(0)->mapFile->getFirstCountry();
        engines_ = std::make_unique<SearchEngines>(registry, &abort_);
        if (!engines_->attachActive()) return "the map of the current country has no search data";
        return {};
    }
    MapSearchEngine& engine() { return engines_->active(); }

    // Runs the request set on the engine for text into sink.
    void run(const std::string& text, SearchResultSink& sink) {
        engine().setSink(&sink);
        engine().setQueryText(text);
        engine().runQuery();
        if (!engine().lastError().empty()) std::fprintf(stderr, "searchtool: %s\n", engine().lastError().c_str());
    }

    // The towns for text, best first.
    std::vector<std::unique_ptr<SearchResultRecord>> towns(const std::string& text) {
        RowSink sink(kResultPlace);
        engine().setKind(kSearchTowns);
        run(text, sink);
        std::stable_sort(sink.rows.begin(), sink.rows.end(),
                         [&](const auto& a, const auto& b) { return rankOf(a->name, text) < rankOf(b->name, text); });
        return std::move(sink.rows);
    }

    // The plain name of area n.
    std::string areaName(uint32_t n) {
        AreaRecord area;
        std::string name;
        uint32_t main = 0;
        if (engine().areas().read(n, area)) engine().map()->readNameRecord(area.nameId, name, main);
        return name;
    }

private:
    ScopedPageCache pageCache_;
    tools::ToolMaps maps_;
    std::atomic<bool> abort_{false};
    std::unique_ptr<SearchEngines> engines_;
};

int findTowns(CardSearch& search, const std::string& text) {
    int printed = 0;
    for (const auto& place : search.towns(text)) {
        const MapPoint at = place->map->readNamePosition(place->id);
        if (at.isUnset()) continue;
        std::printf("town \"%s\" ", place->name.c_str());
        printPosition(at);
        std::printf("\n");
        ++printed;
    }
    return printed > 0 ? 0 : noResult();
}

// The streets of the best town for townText, best first: the typed name,
// then by round and distance from the town.
std::vector<std::unique_ptr<SearchResultRecord>> findStreetRows(CardSearch& search, const std::string& townText,
                                                                const std::string& streetText) {
    const auto towns = search.towns(townText);
    if (towns.empty()) return {};
    MapSearchEngine& engine = search.engine();
    const MapPoint centre = towns[0]->map->readNamePosition(towns[0]->id);
    RowSink sink(kResultStreet);
    if (!engine.requestTownStreets(&sink, towns[0]->areaIndex)) return {};
    engine.setRequestPoint(centre.x, centre.y);
    search.run(streetText, sink);
    auto key = [&](const auto& r) { return std::make_tuple(rankOf(r->name, streetText), r->flags >> 16, r->distance); };
    std::stable_sort(sink.rows.begin(), sink.rows.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return std::move(sink.rows);
}

// The house of that number on the best street, or of the nearest number
// the street has (flagged approx).
int findAddress(CardSearch& search, const std::string& townText, const std::string& streetText,
                HouseNumberText number) {
    const auto streets = findStreetRows(search, townText, streetText);
    if (streets.empty()) return noResult();
    const SearchResultRecord& street = *streets[0];
    uint32_t found = 0, record = 0;
    const MapPoint at = street.map->findHouseNumber(street.id, number.value, found, record);
    if (at.isUnset()) return noResult();
    std::printf("address \"%s %u\" \"%s\" ", street.name.c_str(), number.value,
                search.areaName(street.areaIndex).c_str());
    printPosition(at);
    std::printf(found == number.value && number.whole ? "\n" : " approx\n");
    return 0;
}

// The streets that cross the best street, narrowed by crossingText.
int findCrossings(CardSearch& search, const std::string& townText, const std::string& streetText,
                  const std::string& crossingText) {
    const auto streets = findStreetRows(search, townText, streetText);
    if (streets.empty()) return noResult();
    const SearchResultRecord& street = *streets[0];
    MapSearchEngine& engine = search.engine();
    RowSink sink(kResultCrossing);
    engine.setKind(kSearchCrossings);
    engine.setStreetElement(street.id);
    search.run(crossingText, sink);
    int printed = 0;
    for (const auto& crossing : sink.rows) {
        const MapPoint at = crossing->map->readElementEndPoint(crossing->element, crossing->node);
        if (at.isUnset()) continue;
        std::printf("crossing \"%s\" \"%s\" ", street.name.c_str(), crossing->name.c_str());
        printPosition(at);
        std::printf("\n");
        ++printed;
    }
    return printed > 0 ? 0 : noResult();
}

// The postal codes that begin with text; the town is the area of the
// code's first street.
int findPostcodes(CardSearch& search, const std::string& text) {
    MapSearchEngine& engine = search.engine();
    RowSink sink(kResultPostalCode);
    engine.setKind(kSearchPostalCodes);
    search.run(text, sink);
    int printed = 0;
    for (const auto& code : sink.rows) {
        const MapPoint at = code->map->elementPointAtPercent(code->element, 50);
        if (at.isUnset()) continue;
        std::printf("postcode \"%s\" \"%s\" ", code->name.c_str(),
                    search.areaName(engine.streetArea(code->element)).c_str());
        printPosition(at);
        std::printf("\n");
        ++printed;
    }
    return printed > 0 ? 0 : noResult();
}

// The POIs whose names hold text near a point (the middle of the map's
// grid without one), of one category or any, nearest first.
int findPois(CardSearch& search, const std::string& text, std::optional<MapPoint> near, uint16_t category) {
    MapSearchEngine& engine = search.engine();
    if (!near) {
        const GridDescriptor& grid = engine.map()->detailGrid();
        near = MapPoint{static_cast<int32_t>((int64_t{grid.minX} + grid.maxX) / 2),
                        static_cast<int32_t>((int64_t{grid.minY} + grid.maxY) / 2)};
    }
    ListSink<PoiRecord> sink(kResultPoi);
    engine.setKind(kSearchPoisNear);
    engine.setRequestPoint(near->x, near->y);
    engine.setPoiFilters(MapSearchEngine::kAnyPoi, category);
    search.run(text, sink);
    auto& pois = sink.rows;
    std::stable_sort(pois.begin(), pois.end(), [](const auto& a, const auto& b) { return a->distance < b->distance; });
    for (const auto& poi : pois) {
        std::printf("poi \"%s\" \"%s\" ", poi->name.c_str(), osm2map::poiCategoryName(poi->categoryId));
        printPosition({poi->x, poi->y});
        std::printf(" %u m\n", poi->distance);
    }
    return pois.empty() ? noResult() : 0;
}

// "LAT,LON" in degrees.
std::optional<MapPoint> parsePoint(const std::string& text) {
    double lat = 0, lon = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &lat, &lon, &end) != 2 || std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return std::nullopt;
    return MapPoint{GeoAngle::degreesToUnits(lon), GeoAngle::degreesToUnits(lat)};
}

int findStreets(CardSearch& search, const std::string& townText, const std::string& streetText) {
    int printed = 0;
    for (const auto& street : findStreetRows(search, townText, streetText)) {
        const MapPoint at = street->map->elementPointAtPercent(street->element, 50);
        if (at.isUnset()) continue;
        std::printf("street \"%s\" \"%s\" ", street->name.c_str(), search.areaName(street->areaIndex).c_str());
        printPosition(at);
        std::printf("\n");
        ++printed;
    }
    return printed > 0 ? 0 : noResult();
}

// Types the text into the field; false when a key was refused.
bool typeInto(CoordinateField& field, std::string_view text) {
    std::string typed;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\xC2\xB0") {  // the degree sign stands for "*"
            typed.push_back('*');
            ++i;
        } else if (text[i] != ' ' && text[i] != ',') {
            typed.push_back(text[i]);
        }
    }
    for (char c : typed) field.handleKey(static_cast<unsigned char>(c), true);
    // Without a letter the field keeps its default hemisphere.
    const std::string& got = field.text();
    if (typed.empty() || !std::isalpha(static_cast<unsigned char>(typed[0])))
        return !field.fresh() && got.substr(1) == typed;
    typed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
    return !field.fresh() && got == typed;
}

int findPosition(const std::string& text) {
    const size_t split = text.find_first_of("EeWw");
    if (split == std::string::npos) return noResult("no longitude (E or W) in \"" + text + "\"");
    CoordinateField latitude(CoordinateField::Latitude, GeoAngle::DecimalDegrees);
    CoordinateField longitude(CoordinateField::Longitude, GeoAngle::DecimalDegrees);
    const std::string_view latitudeText(text.data(), split);
    if (!typeInto(latitude, latitudeText) || !typeInto(longitude, std::string_view(text).substr(split)))
        return noResult("\"" + text + "\" is not a position the fields accept");
    std::printf("position %.6f,%.6f\n", latitude.degrees(), longitude.degrees());
    return 0;
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(korvel::kUsage);
    const std::string unknown = korvel::tools::unknownOption(argc, argv,
                                                             {{"--town", true},
                                                              {"--street", true},
                                                              {"--number", true},
                                                              {"--crossing", true},
                                                              {"--postcode", true},
                                                              {"--poi", true},
                                                              {"--near", true},
                                                              {"--category", true},
                                                              {"--coordinates", true}});
    if (!unknown.empty()) return usageError("searchtool", unknown, korvel::kUsage);
    if (argc < 4) return usageError("searchtool", "too few arguments", korvel::kUsage);
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usageError("searchtool", option + " needs a value", korvel::kUsage);
        if (!options.emplace(option, argv[i + 1]).second)
            return usageError("searchtool", option + " is given twice", korvel::kUsage);
    }
    auto given = [&](std::initializer_list<const char*> names) {
        if (options.size() != names.size()) return false;
        for (const char* name : names)
            if (options.count(name) == 0) return false;
        return true;
    };
    if (given({"--coordinates"})) return korvel::findPosition(options["--coordinates"]);
    std::optional<korvel::HouseNumberText> number;
    if (given({"--town", "--street", "--number"})) {
        number = korvel::readHouseNumber(options["--number"]);
        if (!number) return usageError("searchtool", "--number needs a house number", korvel::kUsage);
    } else if (!given({"--town"}) && !given({"--town", "--street"}) && !given({"--town", "--street", "--crossing"}) &&
               !given({"--postcode"}) && !options.count("--poi")) {
        std::string given;
        for (const auto& [option, value] : options) given += " " + option;
        return usageError("searchtool", "no search takes the options" + given, korvel::kUsage);
    }
    std::optional<korvel::MapPoint> near;
    uint16_t category = korvel::MapSearchEngine::kAnyPoi;
    if (options.count("--poi")) {
        for (const auto& [option, value] : options)
            if (option != "--poi" && option != "--near" && option != "--category")
                return usageError("searchtool", option + " does not go with --poi", korvel::kUsage);
        if (options.count("--near") && !(near = korvel::parsePoint(options["--near"])))
            return usageError("searchtool", "--near needs LAT,LON", korvel::kUsage);
        if (options.count("--category")) {
            const auto named = korvel::osm2map::poiCategoryNamed(options["--category"]);
            if (!named) return usageError("searchtool", "no category " + options["--category"], korvel::kUsage);
            category = *named;
        }
    }
    korvel::CardSearch search;
    if (const std::string why = search.open(argv[1]); !why.empty()) return korvel::noResult(why);
    if (options.count("--poi")) return korvel::findPois(search, options["--poi"], near, category);
    if (given({"--postcode"})) return korvel::findPostcodes(search, options["--postcode"]);
    if (given({"--town"})) return korvel::findTowns(search, options["--town"]);
    if (given({"--town", "--street", "--crossing"}))
        return korvel::findCrossings(search, options["--town"], options["--street"], options["--crossing"]);
    if (given({"--town", "--street"})) return korvel::findStreets(search, options["--town"], options["--street"]);
    return korvel::findAddress(search, options["--town"], options["--street"], *number);
}
