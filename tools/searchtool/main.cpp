// searchtool CARD --town TEXT
//   runs the town search of the card's map (the card folder, its Korvel
//   folder or one map file) and prints, best first:
//   town "NAME" LAT,LON
// searchtool CARD --coordinates "TEXT"
//   types the latitude (the text up to E or W) and the longitude (the rest)
//   key by key into the coordinate fields and prints
//   position LAT,LON
// Latitudes and longitudes carry 6 decimals. Exit status 0 with results;
// "no result" and 1 without; 2 on a usage error. --street, --number,
// --crossing, --postcode, --poi, --near and --category are not offered yet.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/ToolUsage.h"
#include "core/text/TextFold.h"
#include "datafile/PageCache.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "routing/ToolRoute.h"
#include "search/CoordinateField.h"
#include "search/SearchEngines.h"

namespace korvel {
namespace {

constexpr int kNoResult = 1;

const char kUsage[] =
    "usage: searchtool CARD --town TEXT\n"
    "       searchtool CARD --coordinates \"TEXT\"\n"
    "  searches the map of a card (its folder, its Korvel folder or one map file)\n"
    "  --town         prints town \"NAME\" LAT,LON lines, best first\n"
    "  --coordinates  prints position LAT,LON of a latitude (up to E or W) and a longitude\n"
    "  exit 0 with results, 1 with \"no result\", 2 on a usage error\n";

int noResult(const std::string& why = {}) {
    if (!why.empty()) std::fprintf(stderr, "searchtool: %s\n", why.c_str());
    std::printf("no result\n");
    return kNoResult;
}

class ListSink : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override {}
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        if (record->type == kResultPlace) places.emplace_back(static_cast<SearchResultRecord*>(record.release()));
        keptCount = static_cast<uint32_t>(places.size());
        return true;
    }
    std::vector<std::unique_ptr<SearchResultRecord>> places;
};

// Names equal to the typed text first, then names that begin with it, then
// the rest in the engine's order.
int rankOf(const std::string& name, const std::string& typed) {
    if (accentFoldedEquals(name, typed)) return 0;
    if (foldedCompareN(typed, name, -1) == 0) return 1;
    return 2;
}

int findTowns(const std::string& card, const std::string& text) {
    ScopedPageCache pageCache;
    tools::ToolMaps maps;
    if (!maps.open(card)) return noResult("no usable map in " + card);
    MapRegistry& registry = maps.registry();
    if (registry.currentCountry == kNoCountry) registry.currentCountry = registry.entry(0)->mapFile->getFirstCountry();
    std::atomic<bool> abort{false};
    SearchEngines engines(registry, &abort);
    if (!engines.attachActive()) return noResult("the map of the current country has no search data");
    MapSearchEngine& engine = engines.active();
    ListSink sink;
    engine.setKind(kSearchTowns);
    engine.setSink(&sink);
    engine.setQueryText(text);
    engine.runQuery();
    if (!engine.lastError().empty()) std::fprintf(stderr, "searchtool: %s\n", engine.lastError().c_str());
    std::stable_sort(sink.places.begin(), sink.places.end(),
                     [&](const auto& a, const auto& b) { return rankOf(a->text1, text) < rankOf(b->text1, text); });
    int printed = 0;
    for (const auto& place : sink.places) {
        const MapPoint at = place->map->readNamePosition(place->value1);
        if (at.isUnset()) continue;
        std::printf("town \"%s\" %.6f,%.6f\n", place->text1.c_str(), GeoAngle::unitsToDegrees(at.y),
                    GeoAngle::unitsToDegrees(at.x));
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
    if (argc != 4)
        return usageError("searchtool", argc < 4 ? "too few arguments" : "too many arguments", korvel::kUsage);
    const std::string option = argv[2];
    if (option == "--town") return korvel::findTowns(argv[1], argv[3]);
    if (option == "--coordinates") return korvel::findPosition(argv[3]);
    for (const char* later : {"--street", "--number", "--crossing", "--postcode", "--poi", "--near", "--category"})
        if (option == later) return usageError("searchtool", option + " is not available yet", korvel::kUsage);
    return usageError("searchtool", "unknown option " + option, korvel::kUsage);
}
