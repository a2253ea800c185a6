// osm2map IN.osm.pbf OUT.map: converts an OpenStreetMap extract into a map.
// With --stats it prints what it read from the extract instead. With
// --split LAT[,LAT...] it writes a set of maps into the folder OUT, cut
// along those latitudes and joined by twin nodes (no 3D landmarks). An
// extract without a drivable road gives no map. With --multi-country first,
// the search indexes take the form of maps of several countries. With
// --flags DIR the country's flag pictures "DIR/<size>.png" go into the map.
#include "HouseNumbers.h"
#include "MapBuilder.h"
#include "MapSplit.h"
#include "RoadNetwork.h"
#include "common/ToolFiles.h"
#include "common/ToolPosition.h"
#include "usage/ToolUsage.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    const korvel::osm2map::AttachedAddresses attached = korvel::osm2map::attachAddresses(network);
    std::printf("numbered addresses on roads: %zu by street name, %zu by its spelling, %zu by nearness, %zu on none\n",
                attached.byName, attached.bySpelling, attached.byNearness, attached.unattached);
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

const char kUsage[] =
    "usage: osm2map [--multi-country] [--flags DIR] IN.osm.pbf OUT.map\n"
    "       osm2map --stats IN.osm.pbf\n"
    "       osm2map --split LAT[,LAT...] IN.osm.pbf OUTFOLDER\n"
    "  converts an OpenStreetMap extract (.osm.pbf or .osm) into a map\n"
    "  --stats  prints what the extract holds instead\n"
    "  --split  cuts it at the latitudes (strictly between -90 and 90) into maps joined at the cuts\n"
    "  --multi-country  writes the search indexes in the form of maps of several countries\n"
    "  --flags  puts the country's flag pictures DIR/<size>.png into the map\n";

// Latitudes in degrees separated by commas; false on anything else.
bool parseLatitudes(const char* text, std::vector<double>& latitudes) {
    std::string rest = text;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        double latitude = 0;
        if (!korvel::tools::parseToolDegrees(std::string_view(rest).substr(0, comma), latitude) ||
            !(latitude > -90 && latitude < 90)) {
            return false;
        }
        latitudes.push_back(latitude);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return !latitudes.empty();
}

// The mode and its arguments; a usage error names what is wrong.
std::string checkArguments(int argc, char** argv, std::vector<double>& latitudes) {
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {{"--stats", false}, {"--split", true}});
        !unknown.empty())
        return unknown;
    if (argc > 1 && std::strcmp(argv[1], "--split") == 0) {
        if (argc != 5) return argc < 5 ? "too few arguments" : "too many arguments";
        if (!parseLatitudes(argv[2], latitudes))
            return std::string("--split ") + argv[2] + ": not latitudes (degrees between -90 and 90, comma-separated)";
        return {};
    }
    if (argc != 3) return argc < 3 ? "too few arguments" : "too many arguments";
    if (std::strcmp(argv[2], "--stats") == 0) return "--stats comes first: osm2map --stats IN.osm.pbf";
    return {};
}

int writeSplit(const korvel::osm2map::RoadNetwork& network, const std::vector<double>& latitudes,
               const std::string& folder) {
    std::string error;
    auto parts = korvel::osm2map::splitNetwork(network, latitudes, korvel::osm2map::MapIdentity{}, error);
    if (parts.empty()) {
        std::fprintf(stderr, "osm2map: %s\n", error.c_str());
        return 1;
    }
    for (korvel::osm2map::MapPart& part : parts) {
        korvel::osm2map::MapBuilder builder(part.identity);
        builder.setTwins(part.twins);
        const std::string path = folder + "/" + korvel::osm2map::mapFileName(part.identity);
        if (!builder.write(std::move(part.network), path, error)) {
            std::fprintf(stderr, "osm2map: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The extract's decoding threads would each get a heap of their own,
    // whose freed buffers only they can reuse; on one heap the map's layout
    // reuses what the reading freed, which lowers a large extract's peak.
    mallopt(M_ARENA_MAX, 1);
    // The reader decodes blocks ahead on every core and queues up to 20 of
    // them at each stage, far more than the handlers need to keep busy: on
    // a finely tiled extract the queued blocks were two fifths of the heap.
    // Four a stage keep the decoders busy; a value set outside still wins.
    setenv("OSMIUM_MAX_INPUT_QUEUE_SIZE", "4", 0);
    setenv("OSMIUM_MAX_OSMDATA_QUEUE_SIZE", "4", 0);
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    const bool multiCountry = argc > 1 && std::strcmp(argv[1], "--multi-country") == 0;
    if (multiCountry) {
        --argc;
        ++argv;
    }
    std::map<int, std::vector<uint8_t>> flags;
    if (argc > 2 && std::strcmp(argv[1], "--flags") == 0) {
        std::string error;
        if (!korvel::tools::readFlagPictures(argv[2], flags, error)) {
            std::fprintf(stderr, "osm2map: %s\n", error.c_str());
            return 1;
        }
        argc -= 2;
        argv += 2;
    }
    std::vector<double> latitudes;
    if (const std::string error = checkArguments(argc, argv, latitudes); !error.empty())
        return korvel::tools::usageError("osm2map", error, kUsage);
    const bool statsOnly = std::strcmp(argv[1], "--stats") == 0;
    const bool split = std::strcmp(argv[1], "--split") == 0;
    if (!flags.empty() && split)
        return korvel::tools::usageError("osm2map", "--flags makes one map, not a set", kUsage);
    if (split) {
        korvel::osm2map::RoadNetwork network;
        std::string error;
        if (!network.load(argv[3], error)) {
            std::fprintf(stderr, "osm2map: %s\n", error.c_str());
            return 1;
        }
        return writeSplit(network, latitudes, argv[4]);
    }
    korvel::osm2map::RoadNetwork network;
    korvel::osm2map::LandmarkSites landmarks;
    std::string error;
    {
        // The node locations are read once for both readers and freed
        // before the map is written.
        korvel::osm2map::NodeIndex nodes;
        if (!network.load(argv[statsOnly ? 2 : 1], nodes, error) ||
            !landmarks.load(argv[statsOnly ? 2 : 1], nodes, error)) {
            std::fprintf(stderr, "osm2map: %s\n", error.c_str());
            return 1;
        }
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
    builder.setMultiCountry(multiCountry);
    builder.setFlags(std::move(flags));
    if (!builder.write(std::move(network), argv[2], error)) {
        std::fprintf(stderr, "osm2map: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
