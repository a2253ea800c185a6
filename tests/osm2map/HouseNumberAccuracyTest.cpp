// The converted map's house numbers against the extract's addresses: each
// address whose street the map has is looked up on that street by number;
// most must land within 100 m of the address itself. Also the numbers of
// the address texts and the map header's flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ConvertedMap.h"
#include "OsmOracle.h"
#include "core/text/HouseNumberText.h"
#include "core/text/TextFold.h"
#include "datafile/PageCache.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "search/MapSearchEngine.h"

namespace korvel {
namespace {

// Looks up the extract's addresses in the converted map by street and number and measures how far
// each answer lies from the address. The search engine hands its results to Streets, which keeps
// the street records and drops the old ones at each begin, so the rows belong to the latest query.
// For each usable address the test queries the street name, asks the map file for the number on
// the streets of that name, and keeps the nearest hit. A table test pins how address texts turn
// into numbers.
struct Streets : SearchResultSink {
    void begin(int32_t, int32_t) override { rows.clear(); }
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord> record) override {
        // The row takes over ownership from the released pointer; records of other types are freed
        // when add returns. The cast relies on street results being SearchResultRecord objects.
        if (record->type == kResultStreet) rows.emplace_back(static_cast<SearchResultRecord*>(record.release()));
        return true;
    }
    std::vector<std::unique_ptr<SearchResultRecord>> rows;
};

// Treats the ground as flat, which is enough for short distances. A degree of latitude counts as
// 111320 m, and a degree of longitude shrinks with the cosine of the latitude, to about 75.7 km at
// 47.14 degrees.
double metresBetween(MapPoint p, double lat, double lon) {
    const double dLat = (GeoAngle::unitsToDegrees(p.y) - lat) * 111320;
    const double dLon = (GeoAngle::unitsToDegrees(p.x) - lon) * 111320 * std::cos(lat * M_PI / 180);
    return std::hypot(dLat, dLon);
}

TEST(HouseNumbers, NumberTexts) {
    // The value is the leading number, and whole tells whether the text holds nothing else: 2-4
    // gives 2 with whole false. Where no number is expected, whole is not compared.
    const struct {
        const char* text;
        std::optional<uint32_t> value;
        bool whole;
    } cases[] = {{"12", 12, true},  {"12a", 12, false},          {"2-4", 2, false},
                 {"7 b", 7, false}, {"a1", std::nullopt, false}, {"", std::nullopt, false}};
    for (const auto& c : cases) {
        const auto number = readHouseNumber(c.text);
        EXPECT_EQ(number ? std::optional<uint32_t>(number->value) : std::nullopt, c.value) << c.text;
        if (number) {
            EXPECT_EQ(number->whole, c.whole) << c.text;
        }
    }
}

TEST(HouseNumbers, TheExtractsAddressesAreFoundNearTheirHouses) {
    ScopedPageCache pageCache;
    auto file = std::make_unique<MapFile>();
    ASSERT_TRUE(file->open(test::liechtensteinMap().path));
    EXPECT_TRUE(file->hasHouseNumbers());
    EXPECT_EQ(file->addressFlags() & MapFile::kNumbersBeforeStreet, 0);
    // The entry takes over the file and leaves the local pointer null, so the header checks come
    // before this and later access goes through entry.mapFile.
    MapEntry entry(std::move(file));
    MapSearchEngine engine(nullptr, nullptr);
    ASSERT_TRUE(engine.attach(entry));
    Streets sink;
    std::vector<double> distances;
    size_t onMappedStreets = 0;
    for (const test::AddressSample& address : test::liechtensteinOracle().addresses) {
        const auto read = readHouseNumber(address.number);
        // Texts without a leading number are left out of the statistics altogether.
        if (!read) continue;
        const std::optional<uint32_t> number = read->value;
        // Every street of that name in the country (area 1 and below).
        ASSERT_TRUE(engine.requestTownStreets(&sink, 1));
        engine.setQueryText(address.street);
        engine.runQuery();
        // Negative means that no hit has been found yet.
        double best = -1;
        bool mapped = false;
        for (const auto& row : sink.rows) {
            if (!accentFoldedEquals(row->name, address.street)) continue;
            mapped = true;
            uint32_t found = 0, record = 0;
            const MapPoint at = entry.mapFile->findHouseNumber(row->id, *number, found, record);
            // The lookup reports the number it settled on; one other than the number asked for
            // does not count as a hit.
            if (found != *number || at.isUnset()) continue;
            const double d = metresBetween(at, address.lat, address.lon);
            if (best < 0 || d < best) best = d;
        }
        if (!mapped) continue;
        ++onMappedStreets;
        // A number missing on a mapped street enters as 1e9, so it still counts against the share
        // within 100 m. Addresses without a mapped street were skipped above.
        distances.push_back(best < 0 ? 1e9 : best);
    }
    ASSERT_GE(onMappedStreets, 150u);
    std::sort(distances.begin(), distances.end());
    const auto within = std::count_if(distances.begin(), distances.end(), [](double d) { return d <= 100; });
    // From the far end of the sorted list, the first distance below 1e9 is the worst real one, and
    // the steps taken to it are the numbers not found: 5, 40, 1e9 gives 40 and one step.
    const auto found = std::find_if(distances.rbegin(), distances.rend(), [](double d) { return d < 1e9; });
    std::printf(
        "house numbers: %zu addresses on the map's streets, %ld within 100 m, %ld not found, median %.0f m, "
        "worst found %.0f m\n",
        onMappedStreets, static_cast<long>(within), static_cast<long>(found - distances.rbegin()),
        distances[distances.size() / 2], found == distances.rend() ? 0.0 : *found);
    EXPECT_GE(static_cast<double>(within), 0.9 * static_cast<double>(distances.size()));
}

}  // namespace
}  // namespace korvel
