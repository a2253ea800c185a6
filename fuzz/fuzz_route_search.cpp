// Routes on a damaged copy of the demo card's real map (Liechtenstein),
// between places a few kilometres apart. The
// input is a list of patches of four bytes (a 24-bit position and a value):
// with the position's top bit set the patch lands in the road graph section,
// otherwise anywhere after the fixed header, so that the search, its seeding,
// the path building and the route analysis meet damaged nodes, links, link
// tables and element geometry. Every search must end without a crash, a
// hang or a read outside the data.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FuzzScratch.h"
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteSearch.h"
#include "navigation/routing/RoutingMaps.h"

namespace {

using namespace korvel;

struct Original {
    std::vector<uint8_t> image;
    uint32_t graphStart = 0;
    uint32_t graphLength = 0;
    // Endpoints found on the undamaged map, by their positions and links.
    std::vector<SearchEndpoint> ends;
};

// Vaduz, Schaan, Vaduz's south end, Triesen: searches of a few kilometres, so
// that one input costs milliseconds and the damage still lies on their way
// often enough (the patches go into the road graph half the time).
constexpr double kPlaces[][2] = {{47.1410, 9.5215}, {47.1650, 9.5100}, {47.1300, 9.5190}, {47.1070, 9.5280}};

Original loadOriginal() {
    Original o;
    std::ifstream in(KORVEL_DEMO_MAP, std::ios::binary);
    o.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    AppEnvironment environment;
    MapRegistry registry(environment);
    if (o.image.size() <= kMapHeaderLimit || registry.openMapFile(KORVEL_DEMO_MAP) != 1) {
        std::fprintf(stderr, "fuzz_route_search: cannot open %s\n", KORVEL_DEMO_MAP);
        o.image.clear();
        return o;
    }
    o.graphStart = registry.entry(0)->mapFile->findSection(RoadGraphSection::kSectionId, &o.graphLength);
    for (const auto& place : kPlaces) {
        const RoadPick pick =
            findNearestRoad(registry, MapPoint{degreesToUnitsD(place[1]), degreesToUnitsD(place[0])}, 2000);
        SearchEndpoint e;
        e.position = pick.hit.nearest;
        e.nodeId = pick.hit.firstNode;
        e.linkId = pick.hit.offset;
        o.ends.push_back(e);
    }
    return o;
}

// A search gives up after this many relaxed links: more than the routes
// between the places need on the whole map, so that a damaged graph that
// sends it wandering costs one input milliseconds, not seconds.
constexpr uint32_t kLinkBudget = 20000;

void stopAtBudget(uint32_t, const RouteProgress& progress, void* cancel) {
    if (progress.relaxedLinks > kLinkBudget) static_cast<std::atomic<bool>*>(cancel)->store(true);
}

// The one route search of the run: like the route finder's, it keeps its
// label tables and heaps from one computation to the next, so that an input
// pays for the slots its searches touch instead of fresh tables.
RouteSearch& routeSearch(const RoutingMaps& maps) {
    static RouteSearch search(maps);
    return search;
}

// A long-distance search and a start with a heading (that may have to turn
// round first) run on the damaged map too.
void route(const RoutingMaps& maps, const MapEntry* entry, SearchEndpoint from, SearchEndpoint to, bool fastest,
           SearchMode mode = SearchMode::Bidirectional, bool heading = false) {
    from.mapEntry = entry;
    to.mapEntry = entry;
    RouteRequest request;
    request.mode = mode;
    request.headingValid = heading;
    request.headingSin = 2896;
    request.headingCos = -2896;
    request.originDirection = MapPoint{100, -100};
    request.origin = from;
    request.destination = to;
    request.fastest = fastest;
    request.straightDistance = static_cast<int32_t>(
        RouteSearch::estimateDistance(from.position.x, from.position.y, to.position.x, to.position.y));
    std::atomic<bool> cancel{false};
    request.progress = stopAtBudget;
    request.progressContext = &cancel;
    RouteSearch& search = routeSearch(maps);
    search.compute(request, &cancel);
    search.takeResult();
}

// The input's patches written over the scratch map; the map's own bytes
// go back when the input ends.
class Patches {
public:
    Patches(fuzz::ImageScratch& scratch, const Original& original, const uint8_t* data, size_t size)
        : scratch_(scratch) {
        const size_t body = scratch.image().size() - kMapHeaderLimit;
        for (size_t i = 0; i + 4 <= size; i += 4) {
            const uint32_t position = data[i] | (data[i + 1] << 8) | ((data[i + 2] & 0x7F) << 16);
            const size_t at = (data[i + 2] & 0x80) ? original.graphStart + position % original.graphLength
                                                   : kMapHeaderLimit + position % body;
            written_ = scratch.change(at, data[i + 3]) && written_;
        }
    }
    ~Patches() { scratch_.restore(); }
    Patches(const Patches&) = delete;
    Patches& operator=(const Patches&) = delete;
    bool written() const { return written_; }

private:
    fuzz::ImageScratch& scratch_;
    bool written_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedPageCache pageCache;
    static const Original original = loadOriginal();
    static fuzz::ImageScratch scratch(fuzz::scratchPath("fuzz_route_search", ".map"), original.image);
    static RoutingMaps maps;
    if (original.image.empty() || original.graphLength == 0 || !scratch.ready()) return 0;
    const Patches patches(scratch, original, data, size);
    if (!patches.written()) return 0;
    // The damaged map is opened afresh, so that its header, sections and
    // tables are read from the damaged bytes as a navigator would read them.
    AppEnvironment environment;
    MapRegistry registry(environment);
    if (registry.openMapFile(scratch.path()) != 1) return 0;
    maps.build(registry);
    const MapEntry* entry = registry.entry(0);
    const std::vector<SearchEndpoint>& ends = original.ends;
    route(maps, entry, ends[0], ends[1], true, SearchMode::Bidirectional, true);
    // The long-distance search floods the whole card from both ends (its
    // access reach is wider than the country): one input in eight runs it,
    // chosen by the input, so that the others stay cheap.
    if (size >= 4 && (data[3] & 7) == 0) route(maps, entry, ends[2], ends[3], false, SearchMode::LongDistance);
    // The damaged map's own nearest roads as well.
    const RoadPick a = findNearestRoad(registry, ends[1].position, 2000);
    const RoadPick b = findNearestRoad(registry, ends[2].position, 2000);
    if (a.valid() && b.valid()) {
        SearchEndpoint from{a.hit.nearest, a.hit.firstNode, a.hit.offset, nullptr, -1};
        SearchEndpoint to{b.hit.nearest, b.hit.firstNode, b.hit.offset, nullptr, -1};
        route(maps, entry, from, to, true);
    }
    // The registry's maps go with this input; nothing may point at them.
    maps.clear();
    return 0;
}
