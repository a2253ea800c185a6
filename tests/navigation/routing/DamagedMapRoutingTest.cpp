// Routes over the demo card's map with eight bytes of its road graph
// changed: the map still opens, and every computation ends; one that fails
// for the damage names the map and what could not be read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RoutingFixture.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/RouteFinder.h"

namespace korvel::test {
namespace {

struct Place {
    double lat;
    double lon;
};

// Ruggell, Eschen, Schaan, Vaduz, Triesenberg, Balzers, Malbun.
constexpr Place kPlaces[] = {{47.2406, 9.5276}, {47.2110, 9.5220}, {47.1650, 9.5088}, {47.1410, 9.5215},
                             {47.1180, 9.5430}, {47.0662, 9.5006}, {47.1020, 9.6090}};

// The road graph section of the map at `path` (offset and length).
MapSection roadGraphOf(const std::string& path) {
    ScopedPageCache cache;
    MapFile file;
    if (!file.open(path)) return {};
    for (const MapSection& s : file.listSections())
        if (s.id == RoadGraphSection::kSectionId) return s;
    return {};
}

TEST(DamagedMapRouting, EveryComputationEndsAndADamagedGraphIsNamed) {
    const std::string source = demoCardFolder() + "/maps/LIE_OSM.map";
    std::ifstream in(source, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const MapSection graph = roadGraphOf(source);
    ASSERT_GT(graph.length, 64u) << "the demo card's map has no road graph";
    int damagedFailures = 0;
    // Eight bytes at a quarter, half and three quarters into the graph.
    for (const uint32_t quarter : {1u, 2u, 3u}) {
        const uint32_t at = graph.offset + graph.length / 4 * quarter;
        std::vector<char> damaged = bytes;
        std::fill_n(damaged.begin() + at, 8, char(0xA5));
        TestMaps maps;
        std::ofstream(maps.mapPath("LIE_OSM.map"), std::ios::binary)
            .write(damaged.data(), std::streamsize(damaged.size()));
        ASSERT_EQ(maps.scan(), 1) << "damage at " << at << ": the map was refused";
        FakeRouteFinderHost host;
        RouteFinder finder(maps.registry(), host);
        for (size_t p = 0; p + 1 < std::size(kPlaces); ++p) {
            const Place& from = kPlaces[p];
            const Place& to = kPlaces[(p + 3) % std::size(kPlaces)];
            // As a new destination does, the last route goes first.
            finder.clearRoute(true, true);
            finder.setOrigin(pickAt(maps.registry(), from.lat, from.lon));
            finder.setDestinationRoad(pickAt(maps.registry(), to.lat, to.lon));
            const uint32_t result = finder.computeRouteAndWait(120000);
            ASSERT_NE(result, RouteFinder::kTimedOut) << "damage at " << at << ", route " << p << " never ended";
            if (!finder.damagedMap().empty()) {
                ++damagedFailures;
                EXPECT_EQ(result, RouteMessage::NotFound) << "damage at " << at << ", route " << p;
                EXPECT_EQ(finder.damagedMap(), "LIE_OSM.map");
                EXPECT_NE(finder.lastFailure().find("cannot be read"), std::string::npos) << finder.lastFailure();
            }
        }
    }
    EXPECT_GT(damagedFailures, 0) << "no route met the damaged bytes";
}

}  // namespace
}  // namespace korvel::test
