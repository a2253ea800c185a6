// Every numbered address and every named place of the extract searched on
// the converted map as a driver would: the address by its town, its street
// as the address writes it and its number (a lettered number by its whole
// number), taking the best street row; the place by its name near where it
// stands. Each counts as found when the search lands within 50 m of it. The
// figures and what was missed are printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "ConvertedMap.h"
#include "OsmOracle.h"
#include "StreetNames.h"
#include "core/text/HouseNumberText.h"
#include "core/text/TextFold.h"
#include "datafile/PageCache.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "search/MapSearchEngine.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

constexpr double kFoundWithinMetres = 50;

template <typename Record>
struct Rows : SearchResultSink {
    explicit Rows(uint16_t wanted) : type(wanted) {}
    void begin(int32_t, int32_t) override { rows.clear(); }
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        if (record->type == type) rows.emplace_back(static_cast<Record*>(record.release()));
        return true;
    }
    uint16_t type;
    std::vector<std::unique_ptr<Record>> rows;
};

double metresBetween(MapPoint p, double lat, double lon) {
    const double dLat = (GeoAngle::unitsToDegrees(p.y) - lat) * 111320;
    const double dLon = (GeoAngle::unitsToDegrees(p.x) - lon) * 111320 * std::cos(lat * M_PI / 180);
    return std::hypot(dLat, dLon);
}

// A name as the map keeps it: its words between single blanks.
std::string wordsOf(const std::string& name) {
    std::string words;
    for (std::string_view word : splitWords(name, " ")) words += (words.empty() ? "" : " ") + std::string(word);
    return words;
}

MapPoint unitsOf(double lat, double lon) {
    return {GeoAngle::degreesToUnits(lon), GeoAngle::degreesToUnits(lat)};
}

class Searcher {
public:
    explicit Searcher(const std::string& map) {
        auto file = std::make_unique<MapFile>();
        EXPECT_TRUE(file->open(map));
        entry_ = std::make_unique<MapEntry>(std::move(file));
        EXPECT_TRUE(engine_.attach(*entry_));
    }

    // The town row a driver picks for the text: the same name, else the
    // first; area 1 (the whole country) for no text.
    std::pair<uint32_t, MapPoint> town(const std::string& text) {
        const auto known = towns_.find(text);
        if (known != towns_.end()) return known->second;
        std::pair<uint32_t, MapPoint> best{1, MapPoint{}};
        if (!text.empty()) {
            Rows<SearchResultRecord> sink(kResultPlace);
            engine_.setKind(kSearchTowns);
            run(text, sink);
            for (const auto& row : sink.rows) {
                if (best.first == 1 || accentFoldedEquals(row->name, text))
                    best = {row->areaIndex, entry_->mapFile->readNamePosition(row->id)};
                if (accentFoldedEquals(row->name, text)) break;
            }
        }
        return towns_[text] = best;
    }

    // Where the search for the address leads, or an unset point.
    MapPoint address(const test::AddressSample& address) {
        const auto number = readHouseNumber(address.number);
        if (!number) return {};
        const auto [area, centre] = town(address.town);
        Rows<SearchResultRecord> sink(kResultStreet);
        if (!engine_.requestTownStreets(&sink, area)) return {};
        if (!centre.isUnset()) engine_.setRequestPoint(centre.x, centre.y);
        run(address.street, sink);
        if (sink.rows.empty()) return {};
        // The row of the same street written any way, then the town's own
        // streets before those around it, the nearest first.
        const std::string key = osm2map::streetNameKey(address.street);
        auto rank = [&](const auto& row) {
            return std::make_tuple(osm2map::streetNameKey(row->name) == key ? 0 : 1, row->flags >> 16, row->distance);
        };
        const auto best = std::min_element(sink.rows.begin(), sink.rows.end(),
                                           [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
        uint32_t found = 0, record = 0;
        const MapPoint at = entry_->mapFile->findHouseNumber((*best)->id, number->value, found, record);
        return found == number->value ? at : MapPoint{};
    }

    // The nearest place of that name around the point, or an unset point.
    MapPoint place(const test::PoiSample& poi) {
        const MapPoint near = unitsOf(poi.lat, poi.lon);
        Rows<PoiRecord> sink(kResultPoi);
        engine_.setKind(kSearchPoisNear);
        engine_.setRequestPoint(near.x, near.y);
        engine_.setPoiFilters(MapSearchEngine::kAnyPoi, MapSearchEngine::kAnyPoi);
        run(poi.name, sink);
        const PoiRecord* best = nullptr;
        for (const auto& row : sink.rows)
            if (accentFoldedEquals(row->name, wordsOf(poi.name)) && (best == nullptr || row->distance < best->distance))
                best = row.get();
        return best != nullptr ? MapPoint{best->x, best->y} : MapPoint{};
    }

private:
    void run(const std::string& text, SearchResultSink& sink) {
        engine_.setSink(&sink);
        engine_.setQueryText(text);
        engine_.runQuery();
    }

    ScopedPageCache pageCache_;
    std::unique_ptr<MapEntry> entry_;
    MapSearchEngine engine_{nullptr, nullptr};
    std::map<std::string, std::pair<uint32_t, MapPoint>> towns_;
};

bool near(MapPoint at, double lat, double lon) {
    return !at.isUnset() && metresBetween(at, lat, lon) <= kFoundWithinMetres;
}

// Houses 20 m beside a street running 1 km east along the latitude 47, and
// beside a short lane north of it; the longitude of each house says where.
std::string houseNode(int id, const char* street, const char* number, double lat, double lon) {
    return "<node id='" + std::to_string(id) + "' lat='" + std::to_string(lat) + "' lon='" + std::to_string(lon) +
           "'><tag k='addr:street' v='" + street + "'/><tag k='addr:housenumber' v='" + number + "'/></node>\n";
}

TEST(SearchCoverage, EachHouseIsFoundWhereItStands) {
    constexpr double kNorth = 47.00018, kSouth = 46.99982, kLane = 47.00118;
    const struct {
        const char* street;  // as the address writes it
        const char* number;
        double lat, lon;
    } houses[] = {
        {"Hauptstrasse", "1", kNorth, 9.5010},  {"Hauptstrasse", "3", kNorth, 9.5020},   // in order along it
        {"Hauptstrasse", "5", kNorth, 9.5030},  {"Hauptstrasse", "10", kNorth, 9.5110},  // out of order
        {"Hauptstrasse", "12", kNorth, 9.5040}, {"Hauptstrasse", "14", kNorth, 9.5080},
        {"Hauptstrasse", "7a", kNorth, 9.5060},  // lettered
        {"Hauptstr.", "9", kNorth, 9.5090},      // abbreviated
        {"Bachgasse", "4", kLane, 9.5025},       // a single house
        {"Städtle", "2", kSouth, 9.5100},        // no road of its name
    };
    std::string osm =
        "<osm version='0.6'>\n<node id='1' lat='47' lon='9.5'/>\n<node id='2' lat='47' lon='9.513'/>\n"
        "<node id='3' lat='47.001' lon='9.5'/>\n<node id='4' lat='47.001' lon='9.505'/>\n"
        "<way id='10'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/>"
        "<tag k='name' v='Hauptstrasse'/></way>\n"
        "<way id='11'><nd ref='3'/><nd ref='4'/><tag k='highway' v='residential'/><tag k='name' v='Bachgass'/></way>\n";
    int id = 100;
    for (const auto& h : houses) osm += houseNode(id++, h.street, h.number, h.lat, h.lon);
    test::TempDir dir;
    const std::string extract = dir.write("houses.osm", osm + "</osm>\n");
    osm2map::RoadNetwork network;
    std::string error;
    ASSERT_TRUE(network.load(extract, error)) << error;
    ASSERT_TRUE(osm2map::MapBuilder().write(std::move(network), dir.file("houses.map"), error)) << error;
    Searcher search(dir.file("houses.map"));

    const struct {
        const char* street;  // as the driver types it
        const char* number;
        size_t house;  // where the search must land
    } cases[] = {
        {"Hauptstrasse", "3", 1},  {"Hauptstrasse", "10", 3}, {"Hauptstrasse", "12", 4}, {"Hauptstrasse", "14", 5},
        {"Hauptstrasse", "7a", 6}, {"Hauptstrasse", "9", 7},  {"Hauptstr.", "5", 2},     {"Haupt Strasse", "1", 0},
        {"Bachgasse", "4", 8},     {"Bachgass", "4", 8},      {"Städtle", "2", 9},       {"staedtle", "2", 9},
    };
    for (const auto& c : cases) {
        const MapPoint at = search.address({c.street, c.number, 0, 0, ""});
        ASSERT_FALSE(at.isUnset()) << c.street << " " << c.number;
        EXPECT_LT(metresBetween(at, houses[c.house].lat, houses[c.house].lon), 2.0) << c.street << " " << c.number;
    }
    // A number the street lacks finds none of its own: the nearest is offered.
    EXPECT_TRUE(search.address({"Hauptstrasse", "30", 0, 0, ""}).isUnset());
}

TEST(SearchCoverage, EveryAddressAndNamedPlaceOfTheExtractIsFound) {
    const test::OsmOracle& oracle = test::liechtensteinOracle();
    Searcher search(test::liechtensteinMap().path);
    // What was missed, and how far from it the search landed.
    auto miss = [](MapPoint at, double lat, double lon) {
        return at.isUnset() ? std::string("not found") : std::to_string(int(metresBetween(at, lat, lon))) + " m away";
    };
    size_t addressesFound = 0;
    std::vector<std::string> missedAddresses;
    for (const test::AddressSample& address : oracle.addresses) {
        const MapPoint at = search.address(address);
        if (near(at, address.lat, address.lon))
            ++addressesFound;
        else
            missedAddresses.push_back(address.street + " " + address.number + " (" + address.town +
                                      "): " + miss(at, address.lat, address.lon));
    }
    size_t placesFound = 0;
    std::vector<std::string> missedPlaces;
    for (const test::PoiSample& poi : oracle.pois) {
        const MapPoint at = search.place(poi);
        if (near(at, poi.lat, poi.lon))
            ++placesFound;
        else
            missedPlaces.push_back(std::string(1, poi.kind) + std::to_string(poi.id) + " " + poi.name + ": " +
                                   miss(at, poi.lat, poi.lon));
    }
    const double addressShare = 100.0 * double(addressesFound) / double(oracle.addresses.size());
    const double placeShare = 100.0 * double(placesFound) / double(oracle.pois.size());
    std::printf("addresses found within 50 m: %zu of %zu (%.1f %%)\n", addressesFound, oracle.addresses.size(),
                addressShare);
    for (const std::string& missed : missedAddresses) std::printf("  missed %s\n", missed.c_str());
    std::printf("named places found within 50 m: %zu of %zu (%.1f %%)\n", placesFound, oracle.pois.size(), placeShare);
    for (const std::string& missed : missedPlaces) std::printf("  missed %s\n", missed.c_str());
    ASSERT_GE(oracle.addresses.size(), 150u);
    ASSERT_GE(oracle.pois.size(), 250u);
    EXPECT_GE(addressShare, 98.0);
    EXPECT_GE(placeShare, 98.0);
}

}  // namespace
}  // namespace korvel
