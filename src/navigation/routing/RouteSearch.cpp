/*
 * Computes a route over the road graphs of the open maps. compute() runs the request's search
 * mode, widens the level limit when a search runs dry, replaces transit hops by roads, repairs
 * restrictions over several links and has the route analysed. The plain and long-distance modes
 * settle nodes from both ends in turn, keep one label per node key and direction, and join the two
 * predecessor chains at a meeting node. The steps share request_, the two Direction records,
 * state_ and the first failure message, so one object serves one computation at a time.
 */
#include "navigation/routing/RouteSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/PointListGeometry.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/RejoinSearch.h"
#include "navigation/routing/RouteAnalysis.h"
#include "navigation/routing/RouteCostOverrides.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel {

namespace {

// A label with this flag may leave its node against access codes and turn restrictions. Labels
// relaxed from it inherit the flag, and the searches drop it at the first settled node that has a
// regular exit.
constexpr uint8_t kStartFlag = 0x1;
constexpr uint8_t kCrossingFlag = 0x2;
// Set where an access search ended a branch. On a start label it tells path building that the way
// goes on in accessLabels.
constexpr uint8_t kAccessFlag = 0x4;
// Access points of a long-distance search lie on roads of this level or
// better when they cross into another map.
constexpr uint32_t kAccessLevel = 2;
// Above this straight distance a long-distance search aims at the far end.
constexpr int32_t kTargetEstimateDistance = 500000;
// The weight of the far-end heuristic.
constexpr float kTargetWeight = 1.4f;
// A start this close to a node (world units, squared) starts at the node.
constexpr int64_t kNodeSnapSquared = 2500;
// The cost of one metre in time mode (33.3 m/s).
constexpr float kSecondsPerMetre = 0.03f;

// Node numbers repeat from map to map, so the map's short id fills the top eight bits and the node
// the low 24: map 3, node 5 gives 0x03000005. Labels and heap entries are addressed by this key.
uint32_t keyOf(uint8_t shortId, uint32_t node) {
    return (uint32_t{shortId} << 24) | (node & RouteSearch::kNoNode);
}

// East-west differences are scaled by a latitude factor in 1/1024 units before squaring. The limit
// is a distance below 50 units: offsets of 30 and 40 give 2500 and no longer count as near. An
// unset point is near nothing.
bool near(MapPoint a, MapPoint b) {
    if (a.isUnset() || b.isUnset()) return false;
    const int64_t dx = ((int64_t{a.x} - b.x) * latitudeCosFactor(a.y)) >> 10;
    const int64_t dy = int64_t{a.y} - b.y;
    return dx * dx + dy * dy < kNodeSnapSquared;
}

const RoadAttributes& attributesOf(const MapEntry* entry) {
    return *entry->roadAttributes;
}

}  // namespace

// Metres between two positions. Up to 150000 units apart on both axes the map is taken as flat,
// with the cosine factor of the larger y; beyond that geoDistanceFast gives kilometres, hence the
// 1000.
float RouteSearch::estimateDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t factor = latitudeCosFactor(std::max(y1, y2));
    const int64_t dx = std::llabs(int64_t{x1} - x2);
    const int64_t dy = std::llabs(int64_t{y1} - y2);
    if (((dx * factor) >> 10) <= 150000 && dy <= 150000) {
        const MapPoint v{static_cast<int32_t>(((int64_t{x2} - x1) * factor) >> 10),
                         static_cast<int32_t>(int64_t{y2} - y1)};
        return vectorLength(v) * static_cast<float>(kMetresPerUnit);
    }
    return geoDistanceFast(x1, y1, x2, y2) * 1000.0f;
}

// A code is a row of four-bit link indices at the node. The lowest is the link the path arrives
// by; the higher ones are compared with the path until a 15 ends the code. A code matched up to
// its 15 forbids the link.
bool RouteSearch::isTurnAllowed(uint32_t pathCode, const LinkRecord& link, const RoadAttributes& attributes) {
    const uint32_t count = attributes.restrictionCount(link);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = attributes.restrictionCode(link, i);
        if ((code & 15) != (pathCode & 15)) continue;
        // A caller that knows one turn passes the arriving index with 15 above it. Arriving by
        // link 2 is 0xF2: code 0xF2 ends at field 1 and forbids, while 0xF32 asks for link 3
        // there, meets 15 and does not apply. Restrictions over several links are left to
        // validateRestrictions.
        for (int field = 1; field < 8; ++field) {
            const uint32_t value = (code >> (4 * field)) & 15;
            if (value == 15) return false;
            if (value != ((pathCode >> (4 * field)) & 15)) break;
        }
    }
    return true;
}

// Lower levels are the more important roads. 30000 m still gives 3, 30001 gives 2, and from 100001
// on the limit is 0; compute() raises it when the search finds no connection.
uint8_t RouteSearch::levelLimitFor(int32_t straightDistance) {
    if (straightDistance < 30001) return 3;
    if (straightDistance < 100001) return 2;
    return 0;
}

uint32_t RouteSearch::labelTableSize(int32_t straightDistance) {
    if (straightDistance < 100000) return 6151;
    if (straightDistance < 500000) return 12289;
    if (straightDistance < 1000000) return 24593;
    return 49157;
}

// Keeps the first message only, so a retry must clear message_ beforehand or the old text would
// stay. The constant false lets callers use it as the last part of a condition or a return.
bool RouteSearch::fail(std::string message) {
    if (message_.empty()) message_ = std::move(message);
    return false;
}

// Reads a node and its link list from the map named in the key. The search loops drop a node that
// fails and go on, so the message can outlive a search that succeeds; compute() clears it at the
// end.
bool RouteSearch::readNode(uint32_t key, Node& node) {
    const MapEntry* entry = maps_.entryForId(static_cast<uint8_t>(key >> 24));
    if (!entry || !entry->routeGraph || !entry->roadAttributes || !entry->mapFile)
        return fail("node key " + std::to_string(key) + " names no open map");
    RoadGraphSection& graph = *entry->routeGraph;
    if ((key & kNoNode) >= graph.nodeCount() || !graph.readNode(key & kNoNode, node.links)) {
        if (damagedMap_.empty()) damagedMap_ = std::filesystem::path(entry->mapFile->path()).filename().string();
        return fail("routing node " + std::to_string(key & kNoNode) + " cannot be read: " + graph.lastError());
    }
    node.key = key;
    node.entry = entry;
    return true;
}

// The position is the end, at this node, of its first link's shape; a node without links yields a
// default point. The top bit of a link id is no part of the number and is masked off for the
// lookup.
MapPoint RouteSearch::nodePosition(const Node& node) const {
    if (node.links.count == 0) return MapPoint{};
    return node.entry->mapFile->readElementEndPoint(node.links.links[0].link.linkId & 0x7FFFFFFF, node.id());
}

MapPoint RouteSearch::farPosition(const Node& node, int link) const {
    const LinkEntry& e = node.links.links[static_cast<size_t>(link)];
    return node.entry->mapFile->readElementEndPoint(e.link.linkId & 0x7FFFFFFF, e.farNode);
}

// The potential of the bidirectional search: half the difference of the
// distances to both ends, so that both directions use consistent keys. Far
// searches and refinements aim at the far end alone, weighted.
float RouteSearch::heuristic(MapPoint p, bool forward) const {
    const float toDestination = estimateDistance(p.x, p.y, destinationPosition_.x, destinationPosition_.y);
    const float toOrigin = estimateDistance(p.x, p.y, originPosition_.x, originPosition_.y);
    // A point 30 km from the destination and 10 km from the origin gets +10 km forward and -10 km
    // backward. The two cancel, so the keys of both directions at one node add up to the cost of
    // the route through it.
    float h = forward ? (toDestination - toOrigin) / 2 : (toOrigin - toDestination) / 2;
    // With the weight of 1.4 the same point counts 42 km forward. This pulls the search towards
    // its end, at the price that the route found need not be the cheapest.
    if (targetEstimate_) h = kTargetWeight * (forward ? toDestination : toOrigin);
    // Keys must be in the unit of g: in time mode 10 km count as 300 seconds.
    return request_->fastest ? h * kSecondsPerMetre : h;
}

// Turn codes need the arriving link's index in this node's own list. A label that arrived by a
// crossing or a hop has no link and gives -1.
int RouteSearch::arrivingIndex(const Node& node, const Label& label) const {
    return label.arrivingLink == 0 ? -1 : node.links.indexOfSegment(label.arrivingLink);
}

bool RouteSearch::turnAllowed(uint32_t pathCode, const LinkRecord& link, const Node& node) const {
    return request_->pedestrian || isTurnAllowed(pathCode, link, attributesOf(node.entry));
}

// Tells whether a settled label can go on by the normal rules, which decides about kStartFlag.
// Access bit 1 allows leaving the node over a link, bit 2 arriving over it; the backward search
// follows links against the travel direction and needs bit 2.
bool RouteSearch::hasUsableExit(const Node& node, const Label& label, bool forward) const {
    const RoadAttributes& a = attributesOf(node.entry);
    const int in = arrivingIndex(node, label);
    for (int c = 0; c < node.links.count; ++c) {
        if (c == in) continue;
        const LinkRecord& candidate = node.links.links[static_cast<size_t>(c)].link;
        if (!request_->pedestrian && !(a.accessCode(candidate) & (forward ? 1 : 2))) continue;
        if (in < 0) return true;
        // Turns are judged in travel order. In the backward search the candidate is driven before
        // the link already on the path, so the two change places.
        const bool allowed = forward ? turnAllowed(static_cast<uint32_t>(in) | 0xF0, candidate, node)
                                     : turnAllowed(static_cast<uint32_t>(c) | 0xF0,
                                                   node.links.links[static_cast<size_t>(in)].link, node);
        if (allowed) return true;
    }
    return false;
}

// The level is tested last, so AboveLevel means that nothing else speaks against the link, and
// expandLinks may still take it on its allowance. The other refusals are final there.
RouteSearch::LinkCheck RouteSearch::checkLink(const Node& node, const Label& label, int candidate, bool forward,
                                              uint32_t limit) const {
    const RoadAttributes& a = attributesOf(node.entry);
    const LinkRecord& link = node.links.links[static_cast<size_t>(candidate)].link;
    const int in = arrivingIndex(node, label);
    const LinkRecord* arriving = in >= 0 ? &node.links.links[static_cast<size_t>(in)].link : nullptr;
    // An unsafe link is closed unless the path is already on one, so a start on an unsafe road can
    // drive out of it.
    if (request_->blockUnsafe && a.unsafeCode(link) != 0 && !(arriving && a.unsafeCode(*arriving) != 0))
        return Forbidden;
    if (request_->pedestrian) return Usable;
    if (request_->avoidFlagged && a.isAvoidable(link)) return Forbidden;
    if (!(label.flags & kStartFlag)) {
        const uint32_t access = a.accessCode(link);
        if (!(access & (forward ? 1 : 2))) return NotPassable;
        if (arriving) {
            const bool allowed = forward ? turnAllowed(static_cast<uint32_t>(in) | 0xF0, link, node)
                                         : turnAllowed(static_cast<uint32_t>(candidate) | 0xF0, *arriving, node);
            if (!allowed) return TurnForbidden;
            // Links of kind 4 can be followed from one to the next but not entered from another
            // kind.
            if (a.linkKind(link) == 4 && a.linkKind(*arriving) != 4) return Forbidden;
        }
    }
    // The level a path arrived on stays open, so a start on a minor road can reach the main ones:
    // with limit 2 and arrival on level 4, a level 4 link is usable and level 5 is not. Once on
    // level 2, the way back to 4 is closed.
    if (a.level(link) > std::max<uint32_t>(label.arrivingLevel, limit)) return AboveLevel;
    return Usable;
}

// Code 3 is a toll both ways, 1 for leaving the node over the link and 2 for arriving. The
// backward search travels towards the node it expands, so it looks at 2.
bool RouteSearch::tollApplies(const Node& node, int link, bool forward) const {
    const uint32_t toll = attributesOf(node.entry).tollCode(node.links.links[static_cast<size_t>(link)].link);
    return toll == 3 || (toll == 1 && forward) || (toll == 2 && !forward);
}

// Cost of one link: time in fastest mode, length otherwise. Toll and blocked links are not removed
// but priced at kForbiddenCost, so they can still serve when nothing else connects the ends, and
// searchBidirectional can tell by the total that a route contains one.
float RouteSearch::linkCost(const Node& node, int link, bool forward) const {
    const RoadAttributes& a = attributesOf(node.entry);
    const RoadGraphSection& graph = *node.entry->routeGraph;
    const LinkRecord& record = node.links.links[static_cast<size_t>(link)].link;
    const uint32_t id = record.linkId & 0x7FFFFFFF;
    const MapFile* map = node.entry->mapFile.get();
    float cost = 0;
    if (request_->fastest) {
        cost = static_cast<float>(graph.linkTime(a.timeCode(record)));
        float traffic = 0;
        // A traffic cost replaces the map's own time; the surcharges below are added to either.
        if (request_->costOverrides && request_->costOverrides->trafficCost(id, map, traffic)) cost = traffic;
        // A link of time 10 and level 3 at a node with four links costs 15, unless its kind is 1,
        // 2 or 3. Kind 1 costs 13 at any node.
        const uint32_t kind = a.linkKind(record);
        if (kind == 1)
            cost += 3.0f;
        else if (node.links.count >= 4 && a.level(record) >= 2 && kind != 3 && kind != 2)
            cost += 5.0f;
    } else {
        cost = static_cast<float>(graph.linkLength(a.lengthCode(record)));
        if (request_->pedestrian && a.classCode(record) <= 1) cost = kForbiddenCost;
    }
    // Assigned last, so that neither a traffic time nor a surcharge replaces the forbidden price.
    if (request_->avoidTolls && tollApplies(node, link, forward)) cost = kForbiddenCost;
    if (request_->costOverrides && request_->costOverrides->isBlocked(id, map)) cost = kForbiddenCost;
    return cost;
}

// Offers one way to a node. A settled label stays, an open one is overwritten when the new key is
// lower, and an unknown node gets a label and a heap entry that refer to each other. TableFull is
// the result the callers stop on.
RouteSearch::RelaxResult RouteSearch::relaxLink(Direction& d, uint32_t key, float f, const Relaxation& r,
                                                MapPoint position) {
    ++stats_.relaxedLinks;
    Label* existing = d.labels.find(key);
    if (existing) {
        // A settled label has no heap entry, so settled() must be asked before the entry's key is
        // read.
        if (existing->settled() || f >= existing->entry->key) return RelaxResult::Done;
        d.heap.decrease(existing->entry, f);
        HeapEntry* entry = existing->entry;
        *existing = Label{r.from, entry, r.g, r.flags, r.distance, r.time, r.link, r.level, position};
        return RelaxResult::Done;
    }
    Label label{r.from, nullptr, r.g, r.flags, r.distance, r.time, r.link, r.level, position};
    label.entry = d.heap.push(f, key);
    switch (d.labels.insert(key, label)) {
        case InsertResult::InsertedAndGrew:
            return RelaxResult::TableGrew;
        case InsertResult::Inserted:
        case InsertResult::Present:
            return RelaxResult::Done;
        case InsertResult::NoRoom:
            break;
    }
    fail("the label table of the search is full");
    return RelaxResult::TableFull;
}

// Fills one direction's heap and label table with the labels a search starts from; 0 on success,
// -1 on failure. An endpoint close to a node starts at that node and seeds its links, otherwise it
// starts on its own link and seeds the ends that travel can reach. The choice is left in
// endpoint.startNode, which path building reads.
int RouteSearch::seedFrontier(Direction& d, SearchEndpoint& endpoint) {
    d.heap.clear();
    d.largestDistance = 0;
    if (!d.labels.reset(labelTableSize(request_->straightDistance))) return fail("no memory for the label table"), -1;
    if (!endpoint.mapEntry) return fail("an endpoint has no map"), -1;
    const uint8_t shortId = RoutingMaps::shortIdOf(*endpoint.mapEntry);
    if (shortId == 0 || maps_.entryForId(shortId) != endpoint.mapEntry)
        return fail("an endpoint's map is not open for routing"), -1;

    Node base;
    if (!readNode(keyOf(shortId, endpoint.nodeId), base)) return -1;
    const MapFile& map = *base.entry->mapFile;
    const RoadGraphSection& graph = *base.entry->routeGraph;
    const RoadAttributes& a = attributesOf(base.entry);
    const int endpointLink = endpoint.linkId ? base.links.indexOfSegment(endpoint.linkId) : -1;
    bool onLink = false;
    if (endpointLink >= 0) {
        const LinkEntry& e = base.links.links[static_cast<size_t>(endpointLink)];
        const uint32_t id = e.link.linkId & 0x7FFFFFFF;
        if (near(endpoint.position, map.readElementEndPoint(id, base.id()))) {
        } else if (near(endpoint.position, map.readElementEndPoint(id, e.farNode))) {
            // The link's other end is the close one, so base moves there; link indices taken at
            // the old node no longer apply.
            if (!readNode(keyOf(shortId, e.farNode), base)) return -1;
        } else {
            onLink = true;
        }
    }
    endpoint.startNode = onLink ? -1 : static_cast<int32_t>(base.id());
    const int startLink = endpoint.linkId && !onLink ? base.links.indexOfSegment(endpoint.linkId) : -1;

    // At a junction a closed link is skipped when another one is open. If all are closed, or the
    // endpoint lies on a closed link, they count as two-way under kStartFlag, so the search can
    // still get away.
    bool anyAccess = false;
    for (int c = 0; c < base.links.count; ++c)
        anyAccess = anyAccess || a.accessCode(base.links.links[static_cast<size_t>(c)].link) != 0;
    const float h = heuristic(endpoint.position, d.forward);
    uint32_t lastAccess = 0;
    uint32_t lastFarSeed = 0, lastBaseSeed = 0;
    bool seededFar = false, seededBase = false, seeded = false;
    const int first = onLink ? endpointLink : 0;
    const int last = onLink ? endpointLink + 1 : base.links.count;
    for (int c = first; c < last; ++c) {
        const LinkEntry& e = base.links.links[static_cast<size_t>(c)];
        const uint32_t id = e.link.linkId & 0x7FFFFFFF;
        uint32_t access = request_->pedestrian ? 3 : a.accessCode(e.link);
        uint8_t flags = 0;
        if (access == 0) {
            if (!onLink && anyAccess) continue;
            access = 3;
            flags = kStartFlag;
        }
        lastAccess = access;
        // Only the backward side is refused on an unsafe road; the origin may lie on one, and
        // checkLink lets the path drive out.
        if (!d.forward && request_->blockUnsafe && a.unsafeCode(e.link) != 0) continue;
        // The forward search seeds the far end when the link may be travelled from base to far,
        // the backward search when it may be travelled from far to base. The base end is the
        // mirror case, so a one-way link seeds one end.
        const bool seedFar = d.forward ? (access & 1) : (access & 2);
        const bool seedBase = d.forward ? (access & 2) : (access & 1);
        const float length = static_cast<float>(graph.linkLength(a.lengthCode(e.link)));
        const float time = static_cast<float>(graph.linkTime(a.timeCode(e.link)));
        for (int side = 0; side < 2; ++side) {
            const bool far = side == 0;
            if (far ? !seedFar : !seedBase) continue;
            const uint32_t node = far ? e.farNode : base.id();
            float distance = 0;
            if (onLink) {
                if (!projectedOffsetOnElement(endpoint.position, id, node, &map, distance)) distance = length / 2;
            } else {
                distance = far ? length : 0;
            }
            // The time is shared out by distance: 50 m of a 200 m link with time 10 gives 2.5. The
            // two guards avoid a division by zero for links without time or length.
            const float ratio = time > 0 ? length / time : 0;
            float seedTime = ratio > 0 ? distance / ratio : 0;
            // A start that leaves against the heading first has to turn
            // round: at the node ahead of the vehicle, or at the start node.
            if (d.forward && request_->headingValid && a.accessCode(e.link) == 3 && !request_->pedestrian) {
                // Read below as pointing towards the far end. For a start on the link, the road
                // direction at the origin takes its place, turned round when the two point apart,
                // because a curved link can run differently at its end.
                MapPoint along = elementVectorAtNode(id, e.farNode, &map);
                if (onLink) {
                    const MapPoint road = request_->originDirection;
                    const int64_t same = int64_t{road.x} * along.x + int64_t{road.y} * along.y;
                    along = same < 0 ? MapPoint{-road.x, -road.y} : road;
                }
                // Only the sign counts. With a road vector of (0, 10), sine 0 and cosine 4096 the
                // product is positive: the far seed runs with the vehicle, the base seed runs
                // against it and pays for the turn.
                const int64_t dot = int64_t{along.x} * request_->headingSin + int64_t{along.y} * request_->headingCos;
                if (far ? dot < 0 : dot > 0) {
                    // A vehicle on the link that faces the far end has to reach that node before
                    // it can turn and go to base, and the other way round. A start at a junction
                    // turns at base itself.
                    const uint32_t turnNode = onLink && !far ? e.farNode : base.id();
                    addTurnAround(base, turnNode, onLink ? id : (startLink >= 0 ? endpoint.linkId : id), distance,
                                  seedTime);
                }
            }
            float cost = request_->fastest ? seedTime : distance;
            if (request_->pedestrian && a.classCode(e.link) <= 1) cost = kForbiddenCost;
            // A start at a junction chooses its first link like any other.
            if (!onLink && far &&
                ((request_->avoidTolls && tollApplies(base, c, d.forward)) ||
                 (request_->costOverrides && request_->costOverrides->isBlocked(id, &map))))
                cost = kForbiddenCost;
            const uint32_t key = keyOf(shortId, node);
            // Seeds can share a node: at a junction several links offer base again, and the first
            // seed is the one kept.
            if (d.labels.find(key)) continue;
            // The seed's cost counts in g, so that meetings compare what the
            // whole route costs. A start at a junction came along the
            // endpoint's own link.
            uint32_t arriving = id;
            uint8_t level = static_cast<uint8_t>(a.level(e.link));
            if (!far && !onLink && startLink >= 0) {
                const LinkRecord& own = base.links.links[static_cast<size_t>(startLink)].link;
                arriving = own.linkId & 0x7FFFFFFF;
                level = static_cast<uint8_t>(a.level(own));
            }
            const MapPoint at = map.readElementEndPoint(id, node);
            // The predecessor without a node number makes this a start label, where path building
            // ends.
            Label label{keyOf(shortId, kNoNode), nullptr, cost, flags, distance, seedTime, arriving, level, at};
            label.entry = d.heap.push(h + cost, key);
            if (d.labels.insert(key, label) == InsertResult::NoRoom) return fail("the label table is full"), -1;
            seeded = true;
            (far ? lastFarSeed : lastBaseSeed) = key;
            (far ? seededFar : seededBase) = true;
        }
    }
    if (!seeded) return fail("no road to start from at an endpoint"), -1;

    // A start on a link whose seeds cannot leave (a one-way against the
    // start, a forbidden turn) may leave once ignoring access and
    // restrictions. A start at a junction has its own exits to choose from.
    if (endpoint.linkId && onLink) {
        // A two-way link is stuck when both its seeds are, a one-way link when its single seed is.
        // If one of two seeds can still leave, the normal rules stay in force and the route goes
        // that way.
        uint32_t stuck = 0;
        for (uint32_t key : {lastFarSeed, lastBaseSeed}) {
            if (!(key == lastFarSeed ? seededFar : seededBase)) continue;
            Node node;
            const Label* label = d.labels.find(key);
            if (label && readNode(key, node) && !hasUsableExit(node, *label, d.forward)) ++stuck;
        }
        if ((lastAccess == 3 && stuck == 2) || (lastAccess != 3 && stuck == 1)) {
            if (seededFar) d.labels.find(lastFarSeed)->flags |= kStartFlag;
            if (seededBase) d.labels.find(lastBaseSeed)->flags |= kStartFlag;
        }
    }
    return 0;
}

void RouteSearch::reportProgress(Direction& d, const Label& label) {
    if (label.distance <= d.largestDistance) return;
    d.largestDistance = label.distance;
    if (!request_->progress) return;
    const float explored = forward_.largestDistance + backward_.largestDistance;
    const float straight = static_cast<float>(std::max(request_->straightDistance, 1));
    const float share = static_cast<float>(progressShare_);
    // The metres explored by both directions are set against the straight distance: 25000 of
    // 100000 with base 0 and share 100 gives 25. Roads can be longer than the straight line, so
    // the share caps the value.
    const uint32_t percent =
        std::min<uint32_t>(100, progressBase_ + static_cast<uint32_t>(std::min(share, share * explored / straight)));
    const RouteProgress progress{stats_.relaxedLinks, static_cast<uint32_t>(explored),
                                 static_cast<uint32_t>(request_->straightDistance)};
    request_->progress(percent, progress, request_->progressContext);
}

// Decides whether the half that just settled this node may be joined to the one the other
// direction has there. After a refusal the node is expanded like any other, so the halves can
// still meet elsewhere.
bool RouteSearch::meets(const Direction& d, const Node& node, const Label& here, float poppedKey) const {
    const Direction& other = d.forward ? backward_ : forward_;
    const Label* there = other.labels.find(node.key);
    if (!there) return false;
    const RoadAttributes& a = attributesOf(node.entry);
    const int thereIn = arrivingIndex(node, *there);
    if (!there->isStart()) {
        // Two halves that come from the same neighbour would go to this node and straight back.
        if (there->predecessor == here.predecessor) return false;
        // The other half's link must be open in travel direction. Code 2 allows only arriving
        // here, so the route cannot go on over it; code 1 allows only leaving, so the route cannot
        // have come in by it.
        if (thereIn >= 0 && a.accessCode(node.links.links[static_cast<size_t>(thereIn)].link) == (d.forward ? 2u : 1u))
            return false;
    }
    if (here.arrivingLink && here.arrivingLink == there->arrivingLink) return false;
    // A link with an override waits until the other side has settled its label, because an open
    // label may still be replaced by a cheaper way.
    if (request_->costOverrides && there->arrivingLink && !there->settled() &&
        request_->costOverrides->holds(there->arrivingLink, node.entry->mapFile.get()))
        return false;
    // At a border node an open label on the other side is accepted only when the heap tops do not
    // promise less: keys 50 and 70 against tops of 55 and 60 are 120 over 115, so the meeting
    // waits.
    if (node.links.extraByte != 0xFF && !there->settled() && d.heap.top() && other.heap.top() &&
        poppedKey + there->entry->key > d.heap.top()->key + other.heap.top()->key)
        return false;
    if (here.arrivingLink && !there->arrivingLink) return false;
    if (here.arrivingLink && there->arrivingLink) {
        // The turn at the meeting node belongs to neither half and is checked here. fromSide is
        // the half that comes from the origin, so the turn is read in travel order.
        const Label& fromSide = d.forward ? here : *there;
        const Label& toSide = d.forward ? *there : here;
        const int in = arrivingIndex(node, fromSide);
        const int out = arrivingIndex(node, toSide);
        if (in >= 0 && out >= 0 &&
            !turnAllowed(static_cast<uint32_t>(in) | 0xF0, node.links.links[static_cast<size_t>(out)].link, node))
            return false;
    }
    return true;
}

RouteSearch::ExpandResult RouteSearch::expandTransit(Direction& d, const Node& node, const Label& here) {
    // A node reached by a hop goes on over its twin only: hops do not chain.
    if (!here.arrivingLink && !here.isStart() && (here.predecessor >> 24) == (node.key >> 24)) return ExpandResult::Ok;
    const TransitReader* reader = maps_.readerForId(static_cast<uint8_t>(node.key >> 24));
    std::vector<TransitEntry> entries;
    if (!reader || !reader->entries(node.id(), d.forward, request_->fastest, entries)) return ExpandResult::Ok;
    // Hops are held to the level the path arrived on, with level 1 open in any case. A hop has no
    // road to take a level from, so it passes this one on.
    const uint32_t level = std::max<uint32_t>(here.arrivingLevel, 1);
    for (const TransitEntry& hop : entries) {
        if (hop.level > level) continue;
        const uint32_t key = (node.key & 0xFF000000u) | (hop.node & kNoNode);
        const Label* known = d.labels.find(key);
        if (known && known->settled()) continue;
        const MapPoint at = known ? known->position : node.entry->mapFile->readElementEndPoint(hop.element, hop.node);
        // Only g grows over a hop. Distance and time stay as they are, since the roads behind the
        // hop are not known until refineTransitHops.
        const Relaxation r{node.key,
                           here.g + hop.cost,
                           here.distance,
                           here.time,
                           static_cast<uint8_t>(here.flags | kCrossingFlag),
                           0,
                           static_cast<uint8_t>(level)};
        if (relaxLink(d, key, here.g + hop.cost + heuristic(at, d.forward), r, at) == RelaxResult::TableFull)
            return ExpandResult::TableFull;
    }
    return ExpandResult::Ok;
}

// A map is crossed by hops when the trip joins two different maps and it holds neither end. A
// refinement clears mapsDiffer, which makes the same map searchable by its roads.
bool RouteSearch::isTransitMap(const MapEntry* entry) const {
    return request_->mapsDiffer && entry != request_->origin.mapEntry && entry != request_->destination.mapEntry;
}

// Relaxes what a settled node leads to: its links or transit hops, then its twin in a neighbouring
// map. An extraByte of 0xFF marks a node without a neighbour.
RouteSearch::ExpandResult RouteSearch::expand(Direction& d, const Node& node, const Label& here, float poppedKey,
                                              uint32_t& limitedUsed) {
    // A map between the two ends is crossed on its transit graph.
    if (isTransitMap(node.entry)) {
        if (expandTransit(d, node, here) == ExpandResult::TableFull) return ExpandResult::TableFull;
    } else if (expandLinks(d, node, here, limitedUsed) == ExpandResult::TableFull) {
        return ExpandResult::TableFull;
    }
    // A refinement stays off the maps around until it has travelled a link.
    if (node.links.extraByte == 0xFF || (refining_ && !here.arrivingLink)) return ExpandResult::Ok;
    const uint32_t crossing = maps_.findCrossingNode(node.links.extraByte, nodePosition(node), node.entry);
    if (crossing == RoutingMaps::kNoNode) return ExpandResult::Ok;
    // Changing maps costs nothing: g, distance, time and level are taken over, the arriving link
    // is 0, and the twin enters the heap with the key just popped, so it is among the next to be
    // settled.
    const Relaxation r{
        node.key,          here.g, here.distance, here.time, static_cast<uint8_t>(here.flags | kCrossingFlag), 0,
        here.arrivingLevel};
    Node twin;
    const MapPoint at = readNode(crossing, twin) ? nodePosition(twin) : MapPoint{};
    if (relaxLink(d, crossing, poppedKey, r, at) == RelaxResult::TableFull) return ExpandResult::TableFull;
    return ExpandResult::Ok;
}

RouteSearch::ExpandResult RouteSearch::expandLinks(Direction& d, const Node& node, const Label& here,
                                                   uint32_t& limitedUsed) {
    const RoadAttributes& a = attributesOf(node.entry);
    const RoadGraphSection& graph = *node.entry->routeGraph;
    const uint32_t limit = std::max<uint32_t>(levelLimit_, node.entry->minNet2Class);
    auto relaxOver = [&](int c) {
        const LinkEntry& e = node.links.links[static_cast<size_t>(c)];
        const uint32_t farKey = (node.key & 0xFF000000u) | (e.farNode & kNoNode);
        // A settled node is final; an open one knows its position.
        const Label* known = d.labels.find(farKey);
        if (known && known->settled()) return true;
        const MapPoint farAt = known ? known->position : farPosition(node, c);
        const float cost = linkCost(node, c, d.forward);
        const float f = here.g + cost + heuristic(farAt, d.forward);
        const Relaxation r{node.key,
                           here.g + cost,
                           here.distance + static_cast<float>(graph.linkLength(a.lengthCode(e.link))),
                           here.time + static_cast<float>(graph.linkTime(a.timeCode(e.link))),
                           here.flags,
                           e.link.linkId & 0x7FFFFFFF,
                           static_cast<uint8_t>(a.level(e.link))};
        return relaxLink(d, farKey, f, r, farAt) != RelaxResult::TableFull;
    };
    int unusable = 0;
    bool usedLimited = false;
    int skipped[LinkList::kCapacity];
    int skippedCount = 0;
    for (int c = 0; c < node.links.count; ++c) {
        const LinkEntry& e = node.links.links[static_cast<size_t>(c)];
        // Turning back over the link just travelled is left out and not counted as unusable; the
        // dead-end test below relies on that.
        if (here.arrivingLink && (e.link.linkId & 0x7FFFFFFF) == here.arrivingLink) continue;
        const LinkCheck r = checkLink(node, here, c, d.forward, limit);
        // A link above the level limit is still taken when the heap is empty and the search would
        // otherwise end, or while the allowance lasts. The allowance counts nodes, not links:
        // limitedUsed rises by one after the loop however many were taken.
        const bool take = r == Usable || (r == AboveLevel && (d.heap.empty() || limitedUsed < allowance_));
        if (!take) {
            ++unusable;
            if (r == AboveLevel) skipped[skippedCount++] = c;
            continue;
        }
        if (!relaxOver(c)) return ExpandResult::TableFull;
        usedLimited = usedLimited || r == AboveLevel;
        // A toll link is relaxed but counts as no way on, so a node whose other exits are lesser
        // roads can still open them as a way round the toll.
        if (request_->avoidTolls && tollApplies(node, c, d.forward)) ++unusable;
    }
    // A dead end whose only way on lies just above the limit stays usable.
    if (unusable == node.links.count - 1 && here.arrivingLevel <= limit && skippedCount > 0) {
        // At a node with four links, three unusable ones beside the arriving link make a dead end.
        // With limit 3 the skipped links of level 4 are then relaxed, and those of level 5 stay
        // out.
        for (int i = 0; i < skippedCount; ++i) {
            const LinkRecord& link = node.links.links[static_cast<size_t>(skipped[i])].link;
            if (a.level(link) <= limit + 1 && !relaxOver(skipped[i])) return ExpandResult::TableFull;
        }
    }
    if (usedLimited) ++limitedUsed;
    return ExpandResult::Ok;
}

// Grows a tree from each end, one node at a time in turn, and hands the chosen meeting to
// joinHalves. Both directions must be seeded. The loop also ends when the direction whose turn it
// is has nothing left to settle.
std::unique_ptr<Route> RouteSearch::searchBidirectional() {
    Direction* current = &forward_;
    // compute() does not reset this key, so it still names the meeting node of the route joined
    // last, which an alternative passes over.
    const uint32_t previousBest = bestMeetingKey_;
    const uint32_t alternative = request_->alternativeIndex;
    uint32_t pops = 0;
    uint32_t stopCount = 0;
    bool stopSet = false;
    bool hasBest = false;
    uint32_t bestKey = 0;
    float bestTotal = 0;
    uint32_t lastCounted = 0xFFFFFFFF;
    uint32_t meetings = 0;
    uint32_t limitedUsed = 0;
    auto swap = [&] { current = current->forward ? &backward_ : &forward_; };

    while (!current->heap.empty()) {
        if (cancel_ && cancel_->load()) {
            state_ = SearchState::Cancelled;
            return nullptr;
        }
        const HeapEntry* popped = current->heap.pop();
        const uint32_t key = popped->nodeKey;
        const float poppedKey = popped->key;
        Label* label = current->labels.find(key);
        if (!label) {
            swap();
            continue;
        }
        // Without a heap entry the label counts as settled, and relaxLink leaves it alone from
        // here on.
        label->entry = nullptr;
        ++pops;
        ++stats_.settledNodes;
        reportProgress(*current, *label);
        Node node;
        if (!readNode(key, node)) {
            swap();
            continue;
        }
        if ((label->flags & kStartFlag) && hasUsableExit(node, *label, current->forward))
            label->flags &= static_cast<uint8_t>(~kStartFlag);
        // A copy, so that the values stay fixed while the expansion adds labels to the same table.
        const Label here = *label;

        if (meets(*current, node, here, poppedKey)) {
            const Direction& other = current->forward ? backward_ : forward_;
            const float total = here.g + other.labels.find(key)->g;
            if (alternative == 0) {
                if (!hasBest || total < bestTotal) {
                    hasBest = true;
                    bestKey = key;
                    bestTotal = total;
                }
                // Only a meeting without a forbidden link starts the count to
                // the stop: a way round such a link may still come.
                if (!stopSet && total < kForbiddenCost) {
                    stopSet = true;
                    // The first meeting need not be the cheapest, so the search goes on for a
                    // tenth more pops: met at pop 1000, it stops after 1100 and keeps the best
                    // total seen by then.
                    stopCount = static_cast<uint32_t>(1.1 * pops);
                }
            } else if (key != lastCounted && key != previousBest) {
                lastCounted = key;
                // Meetings count in the order they are found: with index 2 the first two are
                // passed over and the third is taken at once, without comparing totals. The last
                // route's node and a node counted just before are left out.
                if (++meetings > alternative) {
                    hasBest = true;
                    bestKey = key;
                    break;
                }
            }
            // A meeting node is not expanded, as the way beyond it is known from the other side.
            swap();
            continue;
        }
        if (stopSet && alternative == 0 && pops > stopCount) break;
        if (expand(*current, node, here, poppedKey, limitedUsed) == ExpandResult::TableFull) {
            // A full table ends the search but not the result: a meeting found earlier is still
            // joined below.
            state_ = SearchState::TableFull;
            break;
        }
        swap();
    }
    noteMemory();
    if (!hasBest) {
        // Only a search that ran out of nodes is exhausted, and only then does compute() try again
        // with a wider level limit.
        exhausted_ = state_ == SearchState::Running;
        fail("no road connection between origin and destination");
        return nullptr;
    }
    bestMeetingKey_ = bestKey;
    return joinHalves(bestKey);
}

// Forward from the vehicle to the first node of the old route far ahead;
// the old route from there on completes the new one.
std::unique_ptr<Route> RouteSearch::searchRejoinFar() {
    RouteSegment* s = request_->oldRoute ? request_->oldRoute->head() : nullptr;
    while (s && s != request_->oldHead) s = s->next;
    std::unordered_map<uint32_t, RouteSegment*> targets;
    uint32_t ahead = 0;
    // Segments become targets from kRejoinFarAhead metres past the vehicle on, where ahead is the
    // length before the segment. Pieces of earlier rejoins are passed over. A node the old route
    // passes twice keeps its first segment, since emplace does not overwrite.
    for (; s; s = s->next) {
        if (ahead >= kRejoinFarAhead && s->entry &&
            !(s->flags & (SegmentFlags::RejoinDetour | SegmentFlags::FoundByRejoin)))
            targets.emplace(keyOf(RoutingMaps::shortIdOf(*s->entry), s->node), s);
        ahead += s->lengthMetres;
    }
    if (targets.empty()) return fail("the old route ends within 50 km"), nullptr;
    if (seedFrontier(forward_, request_->origin) != 0) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRejoinFarSeconds);
    uint32_t limitedUsed = 0;
    while (!forward_.heap.empty()) {
        if (cancel_ && cancel_->load()) {
            state_ = SearchState::Cancelled;
            return nullptr;
        }
        if (std::chrono::steady_clock::now() > deadline) return fail("no way back to the route in time"), nullptr;
        const HeapEntry* popped = forward_.heap.pop();
        const uint32_t key = popped->nodeKey;
        const float poppedKey = popped->key;
        Label* label = forward_.labels.find(key);
        if (!label) continue;
        label->entry = nullptr;
        ++stats_.settledNodes;
        reportProgress(forward_, *label);
        Node node;
        if (!readNode(key, node)) continue;
        if ((label->flags & kStartFlag) && hasUsableExit(node, *label, true))
            label->flags &= static_cast<uint8_t>(~kStartFlag);
        const auto target = targets.find(key);
        if (target != targets.end()) {
            auto route = std::make_unique<Route>();
            if (!buildForwardPath(forward_.labels, key, *route)) return nullptr;
            // The target segment ends at the node reached, so the rest begins with the one after
            // it. It is detached only once the forward path stands, so a failure there leaves the
            // old route whole.
            std::unique_ptr<Route> rest = request_->oldRoute->detachFrom(target->second->next, nullptr);
            if (rest) route->appendRoute(*rest);
            return route;
        }
        if (expand(forward_, node, *label, poppedKey, limitedUsed) == ExpandResult::TableFull) {
            state_ = SearchState::TableFull;
            break;
        }
    }
    return fail("no way back to the route"), nullptr;
}

// Near the vehicle; when no join lies within reach of a start chosen by the
// heading, once more from both ends of the vehicle's road.
std::unique_ptr<Route> RouteSearch::searchRejoinNear() {
    RejoinSearch rejoin(*this);
    std::unique_ptr<Route> route = rejoin.searchRejoinNear(true);
    if (!route && state_ == SearchState::Running && rejoin.headingUsed() &&
        rejoin.outcome() == RejoinSearch::Outcome::NothingCutOff) {
        // Cleared because fail() would otherwise keep the first attempt's message.
        message_.clear();
        route = rejoin.searchRejoinNear(false);
    }
    return route;
}

// Around one end of a long route: the nearest ways onto the maps around
// (twin nodes reached on main roads) and onto the long roads (nodes whose
// links reach beyond 20 km), where the search between the two ends starts.
bool RouteSearch::accessSearch(Direction& d, const SearchEndpoint& endpoint) {
    d.accessPoints.clear();
    uint32_t stopLimit = kAccessStopLimit;
    uint32_t limitedUsed = 0;
    while (!d.heap.empty()) {
        if (cancel_ && cancel_->load()) {
            state_ = SearchState::Cancelled;
            return false;
        }
        const HeapEntry* popped = d.heap.pop();
        const uint32_t key = popped->nodeKey;
        const float poppedKey = popped->key;
        Label* label = d.labels.find(key);
        if (!label) continue;
        label->entry = nullptr;
        ++stats_.settledNodes;
        reportProgress(d, *label);
        Node node;
        if (!readNode(key, node)) continue;
        if ((label->flags & kStartFlag) && hasUsableExit(node, *label, d.forward))
            label->flags &= static_cast<uint8_t>(~kStartFlag);
        if (node.links.extraByte != 0xFF && label->arrivingLevel <= kAccessLevel) {
            label->flags |= kAccessFlag;
            d.accessPoints.push_back(key);
            // Border nodes raise the limit along with the count, so only nodes of long roads use
            // up kAccessStopLimit.
            ++stopLimit;
            continue;
        }
        // The straight distance from the end plus a link's length shows how far the link leads: at
        // 12 km, a usable link of 9 km makes 21 km and turns the node into an access point.
        const float fromEnd =
            estimateDistance(label->position.x, label->position.y, endpoint.position.x, endpoint.position.y);
        const uint32_t limit = std::max<uint32_t>(levelLimit_, node.entry->minNet2Class);
        const RoadGraphSection& graph = *node.entry->routeGraph;
        bool reachesFar = false;
        for (int c = 0; c < node.links.count && !reachesFar; ++c) {
            const LinkRecord& link = node.links.links[static_cast<size_t>(c)].link;
            reachesFar = checkLink(node, *label, c, d.forward, limit) == Usable &&
                         static_cast<float>(graph.linkLength(attributesOf(node.entry).lengthCode(link))) + fromEnd >
                             kAccessReach;
        }
        if (reachesFar) {
            label->flags |= kAccessFlag;
            d.accessPoints.push_back(key);
        } else if (expand(d, node, Label(*label), poppedKey, limitedUsed) == ExpandResult::TableFull) {
            state_ = SearchState::TableFull;
            return false;
        }
        if (d.accessPoints.size() > stopLimit) break;
    }
    return !d.accessPoints.empty();
}

// The search between the access points starts from all of them at once,
// each with what it cost to reach; the access search's labels stay for the
// way from the end to the access point.
bool RouteSearch::seedAccessPoints(Direction& d) {
    d.heap.clear();
    // The finished access labels move to accessLabels, and the table that was there is reset for
    // the coming search.
    std::swap(d.labels, d.accessLabels);
    if (!d.labels.reset(kSmallTableSize)) return fail("no memory for the label table");
    for (const uint32_t key : d.accessPoints) {
        Label label = *d.accessLabels.find(key);
        // The new predecessor turns the copy into a start label, while its cost, arriving link and
        // kAccessFlag stay. The original in accessLabels keeps its chain back to the endpoint.
        label.predecessor = (key & 0xFF000000u) | kNoNode;
        label.entry = d.heap.push(heuristic(label.position, d.forward) + label.g, key);
        if (d.labels.insert(key, label) == InsertResult::NoRoom) return fail("the label table is full");
    }
    d.fromAccess = true;
    return true;
}

// The long-distance search: access searches around both ends, then the
// search between their access points; a plain search when that finds
// nothing.
std::unique_ptr<Route> RouteSearch::searchLongDistance() {
    allowance_ = 0;
    for (Direction* d : {&forward_, &backward_}) {
        SearchEndpoint& endpoint = d->forward ? request_->origin : request_->destination;
        if (seedFrontier(*d, endpoint) != 0) return nullptr;
    }
    for (Direction* d : {&forward_, &backward_}) {
        SearchEndpoint& endpoint = d->forward ? request_->origin : request_->destination;
        const bool found = accessSearch(*d, endpoint);
        if (state_ != SearchState::Running) return nullptr;
        // The access search has used up the seeds, so an end without access points is seeded again
        // from its endpoint. Its fromAccess stays false, and its path then ends at the endpoint as
        // in a plain search.
        if (found ? !seedAccessPoints(*d) : seedFrontier(*d, endpoint) != 0) return nullptr;
    }
    progressBase_ = 0;
    forward_.largestDistance = backward_.largestDistance = 0;
    targetEstimate_ = request_->straightDistance > kTargetEstimateDistance;
    std::unique_ptr<Route> route = searchBidirectional();
    if (route || state_ != SearchState::Running) return route;
    // Undone before the plain search: the old message would hide a new one, and fromAccess would
    // make joinHalves ask for access points that this search does not start from.
    message_.clear();
    forward_.fromAccess = backward_.fromAccess = false;
    targetEstimate_ = false;
    if (seedFrontier(forward_, request_->origin) != 0 || seedFrontier(backward_, request_->destination) != 0)
        return nullptr;
    return searchBidirectional();
}

void RouteSearch::addTurnAround(const Node& base, uint32_t turnNode, uint32_t startLink, float& distance, float& time) {
    RejoinSearch turn(*this);
    turn.turnAroundCost((base.key & 0xFF000000u) | (turnNode & kNoNode), startLink, distance, time);
}

// A start label at the endpoint's node, on every link of it up to `level`.
bool RouteSearch::seedRefinement(Direction& d, SearchEndpoint& endpoint, uint8_t level) {
    d.heap.clear();
    d.largestDistance = 0;
    d.fromAccess = false;
    if (!d.labels.reset(kSmallTableSize)) return fail("no memory for the label table");
    const uint8_t shortId = RoutingMaps::shortIdOf(*endpoint.mapEntry);
    const uint32_t key = keyOf(shortId, endpoint.nodeId);
    // The label arrived without a link, so no turn is checked at the endpoint, and its arriving
    // level opens the links up to that level whatever the limit is.
    Label label{keyOf(shortId, kNoNode), nullptr, 0, 0, 0, 0, 0, level, endpoint.position};
    label.entry = d.heap.push(0, key);
    endpoint.startNode = static_cast<int32_t>(endpoint.nodeId);
    return d.labels.insert(key, label) != InsertResult::NoRoom || fail("the label table is full");
}

// One hop from the node of `first` to that of `second`, searched on the
// roads of its map; the hop's two segments give way to the roads found.
bool RouteSearch::refineHop(Route& route, RouteSegment* first, RouteSegment* second, uint8_t& originLevel,
                            uint8_t& destinationLevel) {
    const uint8_t shortId = RoutingMaps::shortIdOf(*first->entry);
    Node from, to;
    if (!readNode(keyOf(shortId, first->node), from) || !readNode(keyOf(shortId, second->node), to)) return false;
    for (const Node* n : {&from, &to}) {
        // The levels only rise, and the caller keeps them from hop to hop, so a later hop starts
        // with at least the freedom of the earlier ones.
        uint8_t& level = n == &from ? originLevel : destinationLevel;
        for (int c = 0; c < n->links.count; ++c)
            level = std::max<uint8_t>(
                level, static_cast<uint8_t>(attributesOf(n->entry).level(n->links.links[static_cast<size_t>(c)].link)));
    }
    // The hop is searched as a small trip of its own within one map. With mapsDiffer cleared the
    // map is searched by its roads and not by hops again, and index 0 takes the best meeting
    // instead of passing some over.
    RouteRequest hop = *request_;
    hop.origin = SearchEndpoint{nodePosition(from), from.id(), 0, first->entry, -1};
    hop.destination = SearchEndpoint{nodePosition(to), to.id(), 0, second->entry, -1};
    hop.headingValid = false;
    hop.mapsDiffer = false;
    hop.alternativeIndex = 0;
    hop.straightDistance = static_cast<int32_t>(estimateDistance(
        hop.origin.position.x, hop.origin.position.y, hop.destination.position.x, hop.destination.position.y));
    RouteRequest* const outer = request_;
    request_ = &hop;
    originPosition_ = hop.origin.position;
    destinationPosition_ = hop.destination.position;
    std::unique_ptr<Route> roads;
    if (seedRefinement(forward_, hop.origin, originLevel) &&
        seedRefinement(backward_, hop.destination, destinationLevel))
        roads = searchBidirectional();
    // request_ points at a local here, and both positions feed the heuristic. All three are put
    // back before the result is looked at, so the failure path restores them as well.
    request_ = outer;
    originPosition_ = outer->origin.position;
    destinationPosition_ = outer->destination.position;
    if (!roads) return fail("a transit hop has no road");
    // A full label table still gave the roads of the hop.
    state_ = SearchState::Running;
    // Read before the hop's segments go, since it marks the place where the roads are put in.
    RouteSegment* before = first->previous;
    route.remove(first);
    route.remove(second);
    route.insertAfter(*roads, before);
    ++stats_.transitHops;
    return true;
}

// Every hop over a transit graph becomes the roads it stands for; a
// segment without a link that is no hop (a crossing) goes.
bool RouteSearch::refineTransitHops(Route& route) {
    uint32_t hops = 0;
    // Hops are counted to divide the remaining progress among them: with base 0 and three hops,
    // each gets 33 percent.
    for (const RouteSegment* s = route.head(); s; s = s->next)
        hops += s->elementId() == 0 && isTransitMap(s->entry) && s->next && s->next->elementId() == 0 ? 1 : 0;
    // The hop searches overwrite bestMeetingKey_. It is put back at the end, because the next
    // alternative has to pass over the main search's meeting node and not a hop's.
    const uint32_t previousBest = bestMeetingKey_;
    const uint32_t straightShare = progressShare_;
    const bool aimed = targetEstimate_;
    const uint32_t allowance = allowance_;
    refining_ = true;
    targetEstimate_ = true;
    allowance_ = 0;
    if (hops > 0)
        progressShare_ =
            static_cast<uint32_t>(std::lround(static_cast<double>(100 - std::min(progressBase_, 100u)) / hops));
    uint8_t originLevel = 0, destinationLevel = 0;
    bool ok = true;
    for (RouteSegment* s = route.head(); s && ok;) {
        if (s->elementId() != 0) {
            s = s->next;
            continue;
        }
        RouteSegment* second = s->next;
        // A crossing, or a way into a map between the ends and out again
        // at the same node: nothing to travel.
        if (!isTransitMap(s->entry) || (second && second->elementId() != 0)) {
            route.remove(s);
            s = second;
            continue;
        }
        if (!second || !second->next) {
            ok = fail("a transit hop ends nowhere");
            break;
        }
        // Three segments without a link in one map are the entry, a hop of the forward half and a
        // hop of the backward half that met at the middle node. That node goes, and one search
        // covers the way from the first to the third.
        if (second->next->elementId() == 0 && second->next->entry == second->entry) {
            RouteSegment* third = second->next;
            route.remove(second);
            second = third;
        }
        RouteSegment* after = second->next;
        ok = refineHop(route, s, second, originLevel, destinationLevel);
        progressBase_ += progressShare_;
        s = after;
    }
    refining_ = false;
    targetEstimate_ = aimed;
    allowance_ = allowance;
    progressShare_ = straightShare;
    bestMeetingKey_ = previousBest;
    return ok && (!route.empty() || fail("the route has no road"));
}

// A segment carries the node it ends at in travel order; startNode is the link's other end.
// linkIndex is the link's place in the end node's list.
RouteSegment RouteSearch::makeSegment(const Node& node, int link) const {
    const LinkEntry& e = node.links.links[static_cast<size_t>(link)];
    RouteSegment s;
    s.node = node.id();
    s.startNode = e.farNode;
    s.entry = node.entry;
    s.map = node.entry->mapFile.get();
    s.link = e.link;
    s.linkIndex = static_cast<uint8_t>(link);
    s.flags = request_->mode == SearchMode::RejoinFar ? SegmentFlags::FoundByRejoin : 0;
    return s;
}

// From the meeting node back to a start label; a label that arrived by a map
// crossing makes no segment, one in a map crossed on its transit graph a
// hop segment without a link. A start label at the node the origin starts
// at stands for no travel and makes none either.
bool RouteSearch::buildForwardPath(const LabelTable<Label>& labels, uint32_t meetKey, Route& route, uint32_t* start) {
    uint32_t key = meetKey;
    // A chain without a circle has no more nodes than the table has labels, so the bound only
    // stops a chain that never reaches a start.
    for (uint32_t steps = 0; steps <= labels.count(); ++steps) {
        const Label* label = labels.find(key);
        if (!label) return fail("the forward path is broken");
        const bool atStartNode = label->isStart() && request_->origin.startNode == static_cast<int32_t>(key & kNoNode);
        if (label->arrivingLink && !atStartNode) {
            Node node;
            if (!readNode(key, node)) return false;
            const int index = node.links.indexOfSegment(label->arrivingLink);
            if (index < 0) return fail("a link of the route is missing at its node");
            if (!route.pushFront(makeSegment(node, index))) return fail("no memory for the route");
        } else if (!label->arrivingLink && !label->isStart()) {
            const MapEntry* entry = maps_.entryForId(static_cast<uint8_t>(key >> 24));
            if (isTransitMap(entry) && !route.pushFront(hopSegment(key, entry))) return fail("no memory for the route");
        }
        if (label->isStart()) {
            if (start) *start = key;
            return true;
        }
        key = label->predecessor;
    }
    return fail("the forward path runs in a circle");
}

// From the meeting node on towards the destination, in travel order.
bool RouteSearch::buildBackwardPath(const LabelTable<Label>& labels, uint32_t meetKey, Route& route, uint32_t* end) {
    uint32_t key = meetKey;
    for (uint32_t steps = 0; steps <= labels.count(); ++steps) {
        const Label* label = labels.find(key);
        if (!label) return fail("the backward path is broken");
        if (label->isStart()) {
            if (end) *end = key;
            // An access point goes on in the access search's labels.
            if (!label->arrivingLink || (label->flags & kAccessFlag) ||
                request_->destination.startNode == static_cast<int32_t>(key & kNoNode))
                return true;
            // The destination lies on this link. Travel enters it at key and runs towards the
            // other end, so the last segment is built at the far node.
            Node node;
            if (!readNode(key, node)) return false;
            const int index = node.links.indexOfSegment(label->arrivingLink);
            if (index < 0) return fail("the destination link is missing at its node");
            Node far;
            const uint32_t farKey = (key & 0xFF000000u) | node.links.links[static_cast<size_t>(index)].farNode;
            if (!readNode(farKey, far)) return false;
            const int farIndex = far.links.indexOfSegment(label->arrivingLink);
            if (farIndex < 0) return fail("the destination link is missing at its far node");
            return route.pushBack(makeSegment(far, farIndex)) != nullptr || fail("no memory for the route");
        }
        // The tree grew from the destination, so a label's link leads from its own node to its
        // predecessor's. The segment is built at the predecessor, where travel over the link ends.
        const uint32_t next = label->predecessor;
        if (label->arrivingLink) {
            Node node;
            if (!readNode(next, node)) return false;
            const int index = node.links.indexOfSegment(label->arrivingLink);
            if (index < 0) return fail("a link of the route is missing at its node");
            if (!route.pushBack(makeSegment(node, index))) return fail("no memory for the route");
        } else {
            const MapEntry* entry = maps_.entryForId(static_cast<uint8_t>(next >> 24));
            if (isTransitMap(entry) && !route.pushBack(hopSegment(next, entry))) return fail("no memory for the route");
        }
        key = next;
    }
    return fail("the backward path runs in a circle");
}

// A segment without a link: the route reaches `key` by a hop over a
// transit graph (or by crossing into its map), to be refined into roads.
RouteSegment RouteSearch::hopSegment(uint32_t key, const MapEntry* entry) {
    RouteSegment s;
    s.node = key & kNoNode;
    s.startNode = kNoNode;
    s.entry = entry;
    s.map = entry ? entry->mapFile.get() : nullptr;
    return s;
}

// When both parts hold the link at their joint, it is kept once. The first part then goes in front
// of the second, which holds the joined way.
void RouteSearch::joinAtSameLink(Route& first, Route& second) {
    if (!first.empty() && !second.empty() && first.tail()->elementId() != 0 &&
        first.tail()->elementId() == second.head()->elementId())
        first.remove(first.tail());
    second.insertAfter(first, nullptr);
}

// A search between access points: the way from the origin to the first
// access point and from the last one to the destination come from the
// access searches.
bool RouteSearch::extendFromAccessPoints(Route& forwardHalf, uint32_t forwardStart, Route& backwardHalf,
                                         uint32_t backwardEnd) {
    const Label* first = forward_.labels.find(forwardStart);
    if (forward_.fromAccess && first && (first->flags & kAccessFlag)) {
        Route prefix;
        if (!buildForwardPath(forward_.accessLabels, forwardStart, prefix))
            return fail("the way to the first access point cannot be built");
        joinAtSameLink(prefix, forwardHalf);
    }
    const Label* last = backward_.labels.find(backwardEnd);
    if (backward_.fromAccess && last && (last->flags & kAccessFlag)) {
        Route suffix;
        if (!buildBackwardPath(backward_.accessLabels, backwardEnd, suffix))
            return fail("the way from the last access point cannot be built");
        // The joined way ends up in suffix, so it is moved back into backwardHalf, which
        // joinHalves goes on with.
        joinAtSameLink(backwardHalf, suffix);
        backwardHalf.appendRoute(suffix);
    }
    return true;
}

std::unique_ptr<Route> RouteSearch::joinHalves(uint32_t meetKey) {
    auto forwardHalf = std::make_unique<Route>();
    auto backwardHalf = std::make_unique<Route>();
    uint32_t forwardStart = 0, backwardEnd = 0;
    const bool forwardBuilt = buildForwardPath(forward_.labels, meetKey, *forwardHalf, &forwardStart);
    const bool backwardBuilt = buildBackwardPath(backward_.labels, meetKey, *backwardHalf, &backwardEnd);
    if (!forwardBuilt) forwardHalf->clear();
    if (!backwardBuilt) backwardHalf->clear();
    if ((forward_.fromAccess || backward_.fromAccess) &&
        (!forwardBuilt || !backwardBuilt ||
         !extendFromAccessPoints(*forwardHalf, forwardStart, *backwardHalf, backwardEnd)))
        return fail("the route between the access points cannot be built"), nullptr;
    if (!forwardHalf->empty() && !backwardHalf->empty() && forwardHalf->tail()->elementId() != 0 &&
        forwardHalf->tail()->elementId() == backwardHalf->head()->elementId()) {
        // Both halves run over the same link at the meeting. With two or more segments on each
        // side it is dropped from both, as it leads out and back. Otherwise the shorter half goes
        // whole: 1 against 5 leaves the 5, and two single segments both stay.
        if (forwardHalf->count() < 2 || backwardHalf->count() < 2) {
            if (forwardHalf->count() < backwardHalf->count())
                forwardHalf->clear();
            else if (backwardHalf->count() < forwardHalf->count())
                backwardHalf->clear();
        } else {
            backwardHalf->popFront();
            forwardHalf->remove(forwardHalf->tail());
        }
    }
    forwardHalf->appendRoute(*backwardHalf);
    if (forwardHalf->empty()) {
        fail("the route through the meeting node cannot be built");
        return nullptr;
    }
    return forwardHalf;
}

// Origin and destination on one link: one segment in the direction from the
// origin to the destination, when the link may be travelled that way.
bool RouteSearch::searchSameLink() {
    const SearchEndpoint& o = request_->origin;
    const SearchEndpoint& t = request_->destination;
    // False only means that the trip is not settled on one link; compute() then runs the general
    // search.
    if (!o.linkId || o.linkId != t.linkId || !o.mapEntry || o.mapEntry != t.mapEntry) return false;
    const uint8_t shortId = RoutingMaps::shortIdOf(*o.mapEntry);
    Node base;
    if (shortId == 0 || !readNode(keyOf(shortId, o.nodeId), base)) return false;
    const int index = base.links.indexOfSegment(o.linkId);
    if (index < 0) return false;
    const LinkEntry& e = base.links.links[static_cast<size_t>(index)];
    const MapFile* map = base.entry->mapFile.get();
    // Both measured from the far end of the link as listed at the origin node.
    float originMeasure = 0, destinationMeasure = 0;
    projectedOffsetOnElement(o.position, o.linkId, e.farNode, map, originMeasure);
    projectedOffsetOnElement(t.position, o.linkId, e.farNode, map, destinationMeasure);
    // An origin 40 m and a destination 100 m from the far end mean travel towards base, which
    // needs access bit 2. Equal measures count as travel towards the far end and need bit 1.
    const bool towardBase = originMeasure < destinationMeasure;
    const uint32_t access = attributesOf(base.entry).accessCode(e.link);
    if (!request_->pedestrian && !(access & (towardBase ? 2 : 1))) return false;
    auto route = std::make_unique<Route>();
    if (towardBase) {
        if (!route->pushBack(makeSegment(base, index))) return false;
    } else {
        Node far;
        if (!readNode((base.key & 0xFF000000u) | e.farNode, far)) return false;
        const int farIndex = far.links.indexOfSegment(o.linkId);
        if (farIndex < 0 || !route->pushBack(makeSegment(far, farIndex))) return false;
    }
    // Marks both ends as lying on the link and not at a node, as seedFrontier would have done.
    request_->origin.startNode = -1;
    request_->destination.startNode = -1;
    result_ = std::move(route);
    return true;
}

void RouteSearch::noteMemory() {
    size_t bytes = forward_.heap.memoryUsed() + backward_.heap.memoryUsed();
    for (const Direction* d : {&forward_, &backward_}) bytes += d->labels.memoryUsed();
    stats_.peakBytes = std::max(stats_.peakBytes, bytes);
}

std::unique_ptr<Route> RouteSearch::searchInMode(RouteRequest& request) {
    // Cleared for each attempt, so that a search that fails before it settles a node does not look
    // exhausted to compute().
    exhausted_ = false;
    if (request.mode == SearchMode::RejoinFar) return searchRejoinFar();
    if (request.mode == SearchMode::RejoinNear) return searchRejoinNear();
    if (request.mode == SearchMode::LongDistance) return searchLongDistance();
    if (seedFrontier(forward_, request.origin) != 0 || seedFrontier(backward_, request.destination) != 0)
        return nullptr;
    return searchBidirectional();
}

// Runs one request from start to end and returns Done, Cancelled or Failed. The request is kept by
// pointer and written to (startNode of both ends), so it must stay alive and unshared during the
// call. The route waits in result_, the reason for a failure in message_. cancel may be null; the
// search loops here poll it at each pop.
uint32_t RouteSearch::compute(RouteRequest& request, const std::atomic<bool>* cancel) {
    request_ = &request;
    cancel_ = cancel;
    result_.reset();
    message_.clear();
    damagedMap_.clear();
    stats_ = SearchStats{};
    state_ = SearchState::Running;
    allowance_ = kLevelLimitedAllowance;
    refining_ = false;
    targetEstimate_ = false;
    progressBase_ = 0;
    progressShare_ = 100;
    forward_.fromAccess = backward_.fromAccess = false;
    originPosition_ = request.origin.position;
    destinationPosition_ = request.destination.position;
    forward_.forward = true;
    backward_.forward = false;

    if (!searchSameLink()) {
        levelLimit_ = levelLimitFor(request.straightDistance);
        if (request.origin.mapEntry && request.origin.mapEntry == request.destination.mapEntry)
            levelLimit_ = std::max<uint8_t>(levelLimit_, request.origin.mapEntry->minNet2Class);
        // Opens level 1 from the start, so that a way round a toll road is not held to level 0.
        if (request.avoidTolls && levelLimit_ == 0) levelLimit_ = 1;
        result_ = searchInMode(request);
        // Held to the main roads, a search can run out of roads where lesser
        // ones still connect the ends: the next levels are tried in turn, so
        // that a trip is refused only when no road connects its ends.
        const bool leveled = request.mode == SearchMode::Bidirectional || request.mode == SearchMode::LongDistance;
        // A trip of 150 km can start with limit 0 and go on to 1, 2 and further while each search
        // comes back exhausted. A full table, a cancel or an endpoint that cannot be seeded leaves
        // exhausted_ false and ends the loop.
        while (leveled && !result_ && exhausted_ && levelLimit_ < kLeastImportantLevel) {
            ++levelLimit_;
            message_.clear();
            allowance_ = kLevelLimitedAllowance;
            result_ = searchInMode(request);
        }
    }
    // The route stands; the refinement runs searches of its own.
    if (result_ && !(cancel && cancel->load())) {
        // A full label table can leave another state behind although a meeting was joined. Hop
        // searches begin at refinement seeds, so fromAccess must be off for joinHalves.
        state_ = SearchState::Running;
        forward_.fromAccess = backward_.fromAccess = false;
        if (!refineTransitHops(*result_)) result_.reset();
    }
    forward_.heap.clear();
    backward_.heap.clear();
    // A cancel seen above skips the refinement and would leave hops in the route, so the route is
    // dropped here.
    if (cancel && cancel->load()) {
        result_.reset();
        return SearchState::Cancelled;
    }
    if (!result_) {
        if (message_.empty()) message_ = "no route found";
        return SearchState::Failed;
    }
    // The searches honour restrictions over one turn; one over several links
    // is found on the finished route and detoured round (a near rejoin
    // honours them as it searches).
    if (!request.pedestrian && request.mode != SearchMode::RejoinNear) {
        // Runs before analyzeRoute, so that the analysis sees the segments after any detour.
        RejoinSearch repair(*this);
        repair.validateRestrictions(*result_);
    }
    if (!analyzeRoute(*result_, request, cancel)) {
        result_.reset();
        message_ = "the computation was cancelled";
        return SearchState::Failed;
    }
    // Nodes that could not be read on the way may have left a message although a route was found.
    message_.clear();
    damagedMap_.clear();
    return SearchState::Done;
}

}  // namespace korvel
