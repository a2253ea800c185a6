/*
 * Builds small test maps on disk, loads them through a registry and judges routes without using
 * the route search under test. A TestMap gathers nodes and roads in memory, write turns them into
 * a map file, and TestMaps must scan after that before entries can be picked or driven. Picks then
 * become request endpoints, while appendRoadSegment assembles routes by hand. The checks share one
 * convention: a link index counts within the list of a single node, so the same road usually has
 * different indexes, swapped access bits and its own restrictions at its two ends.
 */
#include "RoutingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <queue>
#include <tuple>

#include "geometry/WorldUnits.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteSearch.h"

namespace korvel::test {

namespace {

// Exchanges bits 0 and 1, because a direction that leaves one end arrives at the other: 1 becomes
// 2, 2 becomes 1, and 3 stays 3. Higher bits are dropped.
uint8_t swapAccess(uint8_t access) {
    return static_cast<uint8_t>(((access & 1) << 1) | ((access & 2) >> 1));
}

// A road is described once, as seen from `from`; the listing at the other end is derived here.
// Access and toll hold a bit per direction and are swapped, whereas restrictions and lanes are
// given separately per end and only selected.
mapwriter::LinkAttributes attributesOf(const TestRoad& road, bool atFrom) {
    mapwriter::LinkAttributes a;
    a.classCode = road.roadClass;
    a.subclassCode = road.level;
    a.sideCode = atFrom ? road.toll : swapAccess(road.toll);
    a.routingValue = road.timeCode;
    a.roadType = road.lengthCode;
    a.pairCode = atFrom ? road.access : swapAccess(road.access);
    a.linkKind = road.kind;
    a.flags = road.flags;
    a.values = atFrom ? road.restrictionsAtFrom : road.restrictionsAtTo;
    a.extA = atFrom ? road.lanesAtFrom : road.lanesAtTo;
    return a;
}

// The range check comes first, so a node number beyond the graph answers false without a read.
bool readNode(const MapEntry& entry, uint32_t node, LinkList& links) {
    return node < entry.routeGraph->nodeCount() && entry.routeGraph->readNode(node, links);
}

double linkCost(const MapEntry& entry, const LinkRecord& link, Metric metric) {
    const RoadAttributes& a = *entry.roadAttributes;
    return metric == Metric::Time ? entry.routeGraph->linkTime(a.timeCode(link))
                                  : entry.routeGraph->linkLength(a.lengthCode(link));
}

// A single turn from the link with index `in` onto `out` is forbidden by a
// code of `out` whose lowest field is `in` and whose next field ends it.
bool turnForbidden(const MapEntry& entry, int in, const LinkRecord& out) {
    const RoadAttributes& a = *entry.roadAttributes;
    for (uint32_t i = 0; i < a.restrictionCount(out); ++i) {
        // Fields are four bits wide. With in = 2 the code 0xF2 matches, since its low field is 2
        // and the next is 15; 0xF43 is passed over for in = 3 because its second field names
        // another link. An `in` of -1 matches no code.
        const uint32_t code = a.restrictionCode(out, i);
        if (static_cast<int>(code & 15) == in && ((code >> 4) & 15) == 15) return true;
    }
    return false;
}

}  // namespace

uint32_t TestMap::addNode(int column, int row) {
    nodes_.push_back(MapPoint{kBaseX + column * kSpacing, kBaseY + row * kSpacing});
    // 255 is kept until setTwin names another map; the two vectors grow together, so one index
    // serves both.
    twins_.push_back(255);
    return static_cast<uint32_t>(nodes_.size() - 1);
}

uint32_t TestMap::addRoad(const TestRoad& road) {
    roads_.push_back(road);
    return static_cast<uint32_t>(roads_.size() - 1);
}

// Counts the roads touching the node in the order they were added, which is also the order write
// hands them over. With roads 0-1, 2-3 and 1-2, the third road has index 1 at node 1, as the
// second does not touch it. A road that does not end at the node gives -1.
int TestMap::linkIndex(uint32_t node, uint32_t road) const {
    int index = 0;
    for (uint32_t i = 0; i < roads_.size(); ++i) {
        if (roads_[i].from != node && roads_[i].to != node) continue;
        if (i == road) return index;
        ++index;
    }
    return -1;
}

bool TestMap::write(const std::string& path, std::vector<uint16_t> countries, std::vector<uint16_t> neighbours) const {
    mapwriter::MapContentWriter content(2, 18);
    for (size_t n = 0; n < nodes_.size(); ++n) content.addNode(nodes_[n], twins_[n]);
    std::map<std::string, uint32_t> streets;
    for (const TestRoad& road : roads_) {
        mapwriter::Road r;
        r.from = road.from;
        r.to = road.to;
        // The geometry runs from node to node, so both end positions must enclose the inner
        // points.
        r.points = {nodes_[road.from]};
        r.points.insert(r.points.end(), road.inner.begin(), road.inner.end());
        r.points.push_back(nodes_[road.to]);
        r.gridClass = road.roadClass;
        r.direction = road.access == 3 ? 3 : 1;
        r.forward = attributesOf(road, true);
        r.backward = attributesOf(road, false);
        if (!road.name.empty()) {
            // The 0 is only a placeholder: the first road with a name creates the street record
            // and stores its index, and later roads of that name find it.
            const auto [at, added] = streets.try_emplace(road.name, 0);
            if (added) at->second = content.addStreet(content.nameTokens(road.name));
            r.street = static_cast<int>(at->second);
        }
        content.addRoad(std::move(r));
    }
    std::vector<uint32_t> lengths, times;
    // Length codes reach 127, which is 1270 m, and time codes reach 255 s.
    for (uint32_t c = 0; c < 128; ++c) lengths.push_back(c * kMetresPerLengthCode);
    for (uint32_t c = 0; c < 256; ++c) times.push_back(c);
    content.setRoadGraphHeader("test roads", "routing", {}, lengths, times);
    if (!transitNodes_.empty()) content.setNodeMatrix(transitNodes_, transitValues_);
    mapwriter::MapWriter writer;
    writer.header().description = "Routing test";
    // Reads the first country before the next line moves the vector away; an empty list gives 0.
    writer.header().packageCode = "KV-ROUTE-" + std::to_string(countries.empty() ? 0 : countries.front());
    writer.header().countries = std::move(countries);
    writer.header().neighbourCountries = std::move(neighbours);
    writer.header().trafficSide = leftHandTraffic;
    if (!laneSection.empty()) writer.addSection(kSectionLanes, laneSection);
    EXPECT_TRUE(content.writeTo(writer)) << content.error();
    std::string error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(writer.finish(path, &error)) << error;
    return error.empty();
}

RouteSegment* appendRoadSegment(Route& route, const MapEntry& entry, const TestMap& map, uint32_t from, uint32_t to,
                                uint32_t road) {
    LinkList links;
    // The index is taken at `to`, the node where the segment ends, because segments carry their
    // link as the arrival node lists it. The segment keeps plain pointers to the entry and its
    // map, so both must outlive the route.
    const int index = map.linkIndex(to, road);
    if (!readNode(entry, to, links) || index < 0 || index >= links.count) return nullptr;
    RouteSegment s;
    s.startNode = from;
    s.node = to;
    s.map = entry.mapFile.get();
    s.entry = &entry;
    s.linkIndex = static_cast<uint8_t>(index);
    s.link = links.links[s.linkIndex].link;
    return route.pushBack(std::move(s));
}

TestMaps::TestMaps() {
    environment_.setRootFolder(dir_.path().string());
    std::filesystem::create_directories(dir_.path() / "maps");
}

// Closes what an earlier scan opened first, so maps written since then are picked up.
int TestMaps::scan() {
    registry_.closeAll();
    return registry_.scanMaps();
}

std::string demoCardFolder() {
    return std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
}

RoadPick pickAtNode(const MapEntry& entry, uint32_t node, int link) {
    RoadPick pick;
    LinkList links;
    if (!readNode(entry, node, links) || link >= links.count) return pick;
    // The top bit of the link id is not part of the element's offset and is masked off, here and
    // wherever ids are compared.
    const uint32_t offset = links.links[static_cast<size_t>(link)].link.linkId & 0x7FFFFFFF;
    pick.hit.nearest = entry.mapFile->readElementEndPoint(offset, node);
    // Query and nearest point coincide, as if the user had pointed exactly at the node.
    pick.hit.query = pick.hit.nearest;
    // This is the start node of the road element, which need not be the node passed in.
    pick.hit.firstNode = entry.mapFile->readElementStartNode(offset);
    pick.hit.offset = offset;
    pick.hit.map = entry.mapFile.get();
    pick.hit.segmentVector = MapPoint{0, 0};
    pick.entry = &entry;
    return pick;
}

RoadPick pickAt(const MapRegistry& registry, double lat, double lon) {
    // x is the longitude and y the latitude, the reverse of the parameter order.
    return findNearestRoad(registry, MapPoint{degreesToUnitsD(lon), degreesToUnitsD(lat)}, 2000);
}

SearchEndpoint endpointOf(const RoadPick& pick) {
    SearchEndpoint e;
    e.position = pick.hit.nearest;
    e.nodeId = pick.hit.firstNode;
    e.linkId = pick.hit.offset;
    e.mapEntry = pick.entry;
    return e;
}

RouteRequest requestBetween(const RoadPick& from, const RoadPick& to) {
    RouteRequest r;
    r.origin = endpointOf(from);
    r.destination = endpointOf(to);
    r.straightDistance = static_cast<int32_t>(RouteSearch::estimateDistance(
        r.origin.position.x, r.origin.position.y, r.destination.position.x, r.destination.position.y));
    r.mapsDiffer = from.entry != to.entry;
    r.fastest = true;
    return r;
}

// Checks each segment by itself first, then its joint with the one before. Problems are collected
// rather than stopping at the first, and a segment that cannot be read skips its remaining checks.
std::string routeProblems(const Route& route, bool pedestrian) {
    std::string problems;
    int count = 0;
    for (const RouteSegment* s = route.head(); s; s = s->next, ++count) {
        const std::string at = "segment " + std::to_string(count) + ": ";
        if (!s->entry) {
            problems += at + "no map\n";
            continue;
        }
        LinkList links;
        if (!readNode(*s->entry, s->node, links) || s->linkIndex >= links.count) {
            problems += at + "node or link index unreadable\n";
            continue;
        }
        const LinkEntry& link = links.links[s->linkIndex];
        if ((link.link.linkId & 0x7FFFFFFF) != s->elementId() || link.farNode != s->startNode)
            problems += at + "link does not lie at its node\n";
        // The link is listed at the node where the segment ends, so driving it towards that node
        // needs bit 2. A one-way road with access 1 at `from` is listed with 2 at `to`: driven
        // forwards it passes, driven backwards it is found with 1 and reported.
        if (!pedestrian && !(s->entry->roadAttributes->accessCode(link.link) & 2))
            problems += at + "travels against the access bits\n";
        if (!s->previous) continue;
        // Node numbers count within one map, so across a border only positions can be compared.
        if (s->previous->entry != s->entry) {
            const MapPoint end = s->previous->map->readElementEndPoint(s->previous->elementId(), s->previous->node);
            if (end != s->map->readElementEndPoint(s->elementId(), s->startNode))
                problems += at + "does not go on where the segment before ends in another map\n";
            continue;
        }
        if (s->previous->node != s->startNode) {
            problems += at + "not connected to the segment before\n";
            continue;
        }
        // Restrictions belong to the link as listed where the turn happens, so it is looked up
        // again at the start node. The previous segment's index counts in that same list, because
        // the check above made sure it ends there.
        LinkList start;
        if (!readNode(*s->entry, s->startNode, start)) continue;
        const int out = start.indexOfSegment(s->elementId());
        if (out >= 0 && !pedestrian && turnForbidden(*s->entry, s->previous->linkIndex, start.links[out].link))
            problems += at + "forbidden turn\n";
    }
    if (count != route.count()) problems += "the count disagrees with the list\n";
    return problems;
}

// A null `end` sums through to the tail, and a null `first` gives 0.
double pathCost(const RouteSegment* first, const RouteSegment* end, Metric metric) {
    double sum = 0;
    for (const RouteSegment* s = first; s && s != end; s = s->next) sum += linkCost(*s->entry, s->link, metric);
    return sum;
}

// Dijkstra over pairs of node and arriving link, since the link one came by decides which turns
// are open. A node can therefore be settled several times, once per arrival.
double referenceCost(const MapEntry& entry, uint32_t from, int arriving, uint32_t to, int exitIndex, Metric metric,
                     bool pedestrian) {
    using State = std::tuple<double, uint32_t, int>;
    std::priority_queue<State, std::vector<State>, std::greater<>> queue;
    // Slot 0 stands for no arriving link and slots 1 to 15 for links 0 to 14, hence the + 1 at
    // each access.
    std::vector<std::vector<double>> best(entry.routeGraph->nodeCount(),
                                          std::vector<double>(16, std::numeric_limits<double>::infinity()));
    queue.emplace(0.0, from, arriving);
    best[from][static_cast<size_t>(arriving + 1)] = 0;
    LinkList links;
    while (!queue.empty()) {
        const auto [cost, node, in] = queue.top();
        queue.pop();
        // Improved states are queued again instead of being updated, so an outdated, dearer copy
        // is dropped here.
        if (cost > best[node][static_cast<size_t>(in + 1)]) continue;
        if (!readNode(entry, node, links)) continue;
        if (node == to) {
            if (exitIndex < 0) return cost;
            // An arrival over the exit link itself, or one whose turn onto it is forbidden, does
            // not count; it is expanded further and a dearer arrival may win. The cost of the exit
            // link is not added.
            if (in != exitIndex && !(in >= 0 && !pedestrian && turnForbidden(entry, in, links.links[exitIndex].link)))
                return cost;
        }
        for (int c = 0; c < links.count; ++c) {
            // Turning back over the arriving link is ruled out, for pedestrians too.
            if (c == in) continue;
            const LinkEntry& link = links.links[static_cast<size_t>(c)];
            // Here the link is listed at the node being left, so bit 1 is needed, the counterpart
            // of bit 2 in routeProblems.
            if (!pedestrian && !(entry.roadAttributes->accessCode(link.link) & 1)) continue;
            if (!pedestrian && in >= 0 && turnForbidden(entry, in, link.link)) continue;
            // Needs a list of its own, because `link` still refers into `links`.
            LinkList far;
            if (!readNode(entry, link.farNode, far)) continue;
            const int farIn = far.indexOfSegment(link.link.linkId & 0x7FFFFFFF);
            if (farIn < 0) continue;
            const double next = cost + linkCost(entry, link.link, metric);
            double& known = best[link.farNode][static_cast<size_t>(farIn + 1)];
            if (next < known) {
                known = next;
                queue.emplace(next, link.farNode, farIn);
            }
        }
    }
    // Costs are sums that start at 0, so a negative value cannot be mistaken for one.
    return -1;
}

}  // namespace korvel::test
