// osm2map IN.osm.pbf OUT.map: converts an OpenStreetMap extract into a map.
// With --stats it prints what it read from the extract instead. An extract
// without a drivable road gives no map.
#include "MapBuilder.h"
#include "RoadNetwork.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void printStats(const korvel::osm2map::RoadNetwork& network) {
    const korvel::osm2map::NetworkStats& stats = network.stats();
    std::printf("road ways %zu (dropped %zu), pieces %zu, nodes %zu\n", stats.roadWays, stats.droppedWays,
                network.pieces().size(), network.nodes().size());
    std::printf("ways per class:");
    for (size_t count : stats.waysPerClass) {
        std::printf(" %zu", count);
    }
    std::printf("\nlinks %zu, one-way %zu (reversed %zu), roundabouts %zu, tunnels %zu, tolls %zu, maxspeed %zu\n",
                stats.linkWays, stats.onewayWays, stats.reversedWays, stats.roundaboutWays, stats.tunnelWays,
                stats.tollWays, stats.speedTaggedWays);
    std::printf("distinct names %zu, length %.1f km\n", stats.distinctNames, stats.totalLengthMetres / 1000);
    std::printf("turn restrictions %zu\n", network.restrictions().size());
    for (const korvel::osm2map::TurnRestriction& r : network.restrictions()) {
        std::printf("  relation %lld %s from way %lld via node %lld to way %lld\n",
                    static_cast<long long>(r.relationId), r.only ? "only" : "no", static_cast<long long>(r.fromWay),
                    static_cast<long long>(r.viaNode), static_cast<long long>(r.toWay));
    }
    std::printf("places %zu, points of interest %zu (speed cameras %zu), data of %s\n", network.places().size(),
                network.pois().size(), stats.speedCameras, network.timestamp().c_str());
    size_t perLayer[22] = {};
    for (const korvel::osm2map::LandArea& area : network.landCover().areas()) ++perLayer[area.layer];
    std::printf("areas by layer:");
    for (size_t layer = 0; layer < 22; ++layer) {
        if (perLayer[layer] > 0) std::printf(" %zu:%zu", layer, perLayer[layer]);
    }
    std::printf("\nborder ways %zu\n", network.landCover().borders().size());
}

void printLandmarks(const korvel::osm2map::LandmarkSites& landmarks) {
    using Kind = korvel::osm2map::LandmarkSite::Kind;
    size_t counts[4] = {};
    double tallest = 0;
    for (const korvel::osm2map::LandmarkSite& site : landmarks.sites()) {
        ++counts[static_cast<int>(site.kind)];
        tallest = std::max(tallest, site.wallMetres + site.roofMetres);
    }
    std::printf("landmarks %zu: churches %zu, castles %zu, towers %zu, buildings %zu; tallest %.1f m\n",
                landmarks.sites().size(), counts[static_cast<int>(Kind::Church)],
                counts[static_cast<int>(Kind::Castle)], counts[static_cast<int>(Kind::Tower)],
                counts[static_cast<int>(Kind::Building)], tallest);
}

}  // namespace

int main(int argc, char** argv) {
    const bool statsOnly = argc == 3 && std::strcmp(argv[1], "--stats") == 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: osm2map IN.osm.pbf OUT.map\n       osm2map --stats IN.osm.pbf\n");
        return 2;
    }
    korvel::osm2map::RoadNetwork network;
    std::string error;
    if (!network.load(argv[statsOnly ? 2 : 1], error)) {
        std::fprintf(stderr, "osm2map: %s\n", error.c_str());
        return 1;
    }
    korvel::osm2map::LandmarkSites landmarks;
    if (!landmarks.load(argv[statsOnly ? 2 : 1], error)) {
        std::fprintf(stderr, "osm2map: %s\n", error.c_str());
        return 1;
    }
    if (statsOnly) {
        printStats(network);
        printLandmarks(landmarks);
        return 0;
    }
    // A map without a road is of no use to a navigator: an extract cut short
    // or empty is refused rather than turned into an empty map.
    if (network.pieces().empty()) {
        std::fprintf(stderr, "osm2map: %s holds no drivable road; no map written\n", argv[1]);
        return 1;
    }
    korvel::osm2map::MapBuilder builder;
    builder.setLandmarks(landmarks.sites());
    if (!builder.write(network, argv[2], error)) {
        std::fprintf(stderr, "osm2map: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
