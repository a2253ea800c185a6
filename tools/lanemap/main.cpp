// lanemap OUT: writes a small map of a crossroads whose approach carries
// turn lanes, for the program's runs that drive up to a turn and look at
// the lanes: the lane section holds the approach's lane records and its
// lane connection sets (a path of link indices and the lane pairs along
// it). The map lies west of the demo map, outside its country.
// Exit status 0, 1 with the reason on stderr, 2 on a usage error.
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "usage/ToolUsage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using korvel::MapPoint;
namespace mapwriter = korvel::mapwriter;

const char* const kUsage =
    "usage: lanemap OUT\n"
    "  OUT  the map file to write: the crossroads at 47.3500 N, 9.3000 E, approached from\n"
    "       the west on three lanes (left, straight, straight and right)\n";

// The lane arrows of a lane record.
constexpr uint16_t kStraight = 0x1, kRight = 0x4, kLeft = 0x40;

// W - A - J - E west to east; S - J - N - N2 south to north. The approach
// A-J carries the lanes at J.
struct Crossroads {
    enum Node : uint32_t { W, A, J, E, S, N, N2, kNodes };
    static constexpr int32_t kX = 5580000, kY = 28410000;  // 9.30 E, 47.35 N

    static MapPoint position(Node n) {
        const int32_t offsets[kNodes][2] = {{-6000, 0}, {-1500, 0}, {0, 0},   {3000, 0},
                                            {0, -3000}, {0, 3000},  {0, 6000}};
        return {kX + offsets[n][0], kY + offsets[n][1]};
    }
};

struct Way {
    Crossroads::Node from, to;
    const char* name;
};

// Roads in the order they are added, which is the order their links are
// listed at a node.
const Way kWays[] = {{Crossroads::W, Crossroads::A, "Seestrasse"},  {Crossroads::A, Crossroads::J, "Seestrasse"},
                     {Crossroads::J, Crossroads::E, "Seestrasse"},  {Crossroads::J, Crossroads::S, "Talweg"},
                     {Crossroads::J, Crossroads::N, "Bergstrasse"}, {Crossroads::N, Crossroads::N2, "Bergstrasse"}};

uint8_t linkIndex(Crossroads::Node node, size_t road) {
    uint8_t index = 0;
    for (size_t i = 0; i < road; ++i) index += kWays[i].from == node || kWays[i].to == node;
    return index;
}

mapwriter::LinkAttributes attributes(double metres) {
    mapwriter::LinkAttributes a;
    a.classCode = 3;
    a.subclassCode = 3;
    a.pairCode = 3;  // both ways
    a.roadType = static_cast<uint8_t>(std::clamp(std::lround(metres / 10), 1L, 127L));
    a.routingValue = static_cast<uint8_t>(std::clamp(std::lround(metres / 13.9), 1L, 255L));
    return a;
}

bool writeCrossroads(const std::string& path, std::string& error) {
    using C = Crossroads;
    mapwriter::MapContentWriter content(2, 18);
    for (uint32_t n = 0; n < C::kNodes; ++n) content.addNode(C::position(C::Node(n)));

    // At J, coming from A: the left lane turns to N, the middle one goes on
    // to E, the right one to E or S.
    const uint8_t in = linkIndex(C::J, 1);
    const std::vector<korvel::LaneSet> sets = {{{in, linkIndex(C::J, 4)}, {{0, 0}}},
                                               {{in, linkIndex(C::J, 2)}, {{1, 0}, {2, 1}}},
                                               {{in, linkIndex(C::J, 3)}, {{2, 0}}}};
    std::vector<korvel::LaneRecord> lanes;
    for (uint16_t arrows : {kLeft, kStraight, uint16_t(kStraight | kRight)}) {
        korvel::LaneRecord lane;
        lane.valueB = arrows;
        lane.valueD = lanes.empty() ? 0 : 1;  // dashed markings between the lanes
        lanes.push_back(lane);
    }
    const uint32_t approach = content.lanes().addBlock(sets, lanes);

    for (size_t i = 0; i < std::size(kWays); ++i) {
        const Way& way = kWays[i];
        const MapPoint a = C::position(way.from), b = C::position(way.to);
        const double metres = korvel::geoDistance(a.x, a.y, b.x, b.y) * 1000.0;
        mapwriter::Road road;
        road.from = way.from;
        road.to = way.to;
        road.points = {a, b};
        road.gridClass = 3;
        road.forward = attributes(metres);
        road.backward = attributes(metres);
        // The link of A-J as listed at J, the one a route into J follows.
        if (i == 1) road.backward->extA = approach;
        road.name = content.nameTokens(way.name);
        content.addRoad(std::move(road));
    }
    std::vector<uint32_t> lengths, times;
    for (uint32_t c = 0; c < 128; ++c) lengths.push_back(c * 10);
    for (uint32_t c = 0; c < 256; ++c) times.push_back(c);
    content.setRoadGraphHeader("lanes", "crossroads", {}, lengths, times);

    mapwriter::MapWriter writer;
    writer.header().description = "Crossroads with turn lanes";
    writer.header().packageCode = "KV-LANES-7";
    writer.header().countries = {7};
    return content.writeFile(writer, path, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty()) {
        return korvel::tools::usageError("lanemap", unknown, kUsage);
    }
    if (argc != 2) return korvel::tools::usageError("lanemap", "OUT is needed", kUsage);
    korvel::ScopedPageCache pageCache;
    std::string error;
    if (!writeCrossroads(argv[1], error)) {
        std::fprintf(stderr, "lanemap: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
