/*
 * Runs a best-first search over the road graph through the RouteSearch it is built on, which
 * supplies the request, node reading, segment building and the search state. Three tasks share it:
 * rejoining the old route, pricing a turn-around, and detouring around restrictions in a finished
 * route. Each resets the containers, enters target nodes and a start, and lets run() pop and
 * expand() push until run() settles on a target or gives up. The result is best_, whose
 * predecessor chain foundPath() turns into segments. Starting another task discards it.
 */
#include "navigation/routing/RejoinSearch.h"

#include <cfloat>
#include <cmath>

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/RouteCostOverrides.h"
#include "navigation/routing/RoutingMaps.h"

namespace korvel {

namespace {
// Old-route links after a join whose turns are checked.
constexpr int kJoinCheckLinks = 8;
}  // namespace

// The map's short id fills the top 8 bits above the node: id 2 with node 5 gives 0x02000005. A
// segment without a map entry yields 0.
uint32_t RejoinSearch::keyOf(const RouteSegment& segment) const {
    return segment.entry ? (uint32_t{RoutingMaps::shortIdOf(*segment.entry)} << 24) | segment.node : 0;
}

// heap_, visited_ and best_ point into pool_, so they have to be dropped together with it.
// repairing_ is left alone; repairRestriction() sets and clears it around its own run.
void RejoinSearch::reset() {
    pool_.clear();
    heap_ = {};
    order_ = 0;
    visited_.clear();
    targets_.clear();
    best_ = nullptr;
    bestCost_ = FLT_MAX;
    cutOff_ = 0;
    headingUsed_ = false;
}

// The nodes of the old route from the vehicle's segment on, leaving out
// earlier detours and blocked stretches while anything else is left.
bool RejoinSearch::collectTargets() {
    const RouteRequest& rq = *s_.request_;
    RouteSegment* head = rq.oldRoute ? rq.oldRoute->head() : nullptr;
    while (head && head != rq.oldHead) head = head->next;
    if (!head) return s_.fail("no old route to rejoin");
    for (bool all : {false, true}) {
        // emplace keeps the first entry of a key, so a node the old route passes twice maps to its
        // earlier segment.
        for (RouteSegment* s = head; s; s = s->next)
            if (all || !(s->flags & (SegmentFlags::RejoinDetour | SegmentFlags::Blocked)))
                targets_.emplace(keyOf(*s), s);
        if (!targets_.empty()) return true;
    }
    return s_.fail("the old route has no segment left");
}

// A (node, link) pair is marked when it is pushed, not when it is popped. The heap, visited_ and
// the predecessors hold addresses into pool_, which stay valid because a deque does not move its
// elements when it grows at the end.
void RejoinSearch::push(const RejoinNode& node) {
    pool_.push_back(node);
    RejoinNode* n = &pool_.back();
    visited_.emplace(VisitKey{n->key, n->arrivingLink}, n);
    heap_.push(Entry{n->cost, order_++, n});
}

// A start at cost 0 at one or both ends of the vehicle's link, as if the
// vehicle had just travelled it.
bool RejoinSearch::seed(bool useHeading) {
    const RouteRequest& rq = *s_.request_;
    const SearchEndpoint& origin = rq.origin;
    if (!origin.mapEntry || !origin.linkId) return s_.fail("the vehicle is on no road");
    const uint8_t shortId = RoutingMaps::shortIdOf(*origin.mapEntry);
    RouteSearch::Node base;
    if (shortId == 0 || !s_.readNode((uint32_t{shortId} << 24) | origin.nodeId, base)) return false;
    const int index = base.links.indexOfSegment(origin.linkId);
    if (index < 0) return s_.fail("the vehicle's road is missing at its node");
    const LinkEntry& e = base.links.links[static_cast<size_t>(index)];
    // Code 1 leaves only the far node as a start and code 2 only the base node; with 0 or 3 both
    // are pushed unless the heading picks one.
    uint32_t code = base.entry->roadAttributes->accessCode(e.link);
    if (useHeading && rq.headingValid && (code == 3 || code == 0)) {
        // The sign of the dot product of link direction and heading decides: direction (0, 10)
        // with a positive cosine gives a positive value, hence code 1 and the far node. The
        // products are 64-bit so that they cannot overflow.
        const int64_t along =
            int64_t{rq.originDirection.y} * rq.headingCos + int64_t{rq.originDirection.x} * rq.headingSin;
        code = along > 0 ? 1 : 2;
        headingUsed_ = true;
    }
    RejoinNode start;
    // The top bit is masked off as in expand(), so that both form matching visit keys.
    start.arrivingLink = origin.linkId & 0x7FFFFFFF;
    start.level = static_cast<uint8_t>(base.entry->roadAttributes->level(e.link));
    if (code != 2) {
        start.key = (base.key & 0xFF000000u) | (e.farNode & RouteSearch::kNoNode);
        push(start);
    }
    if (code != 1) {
        start.key = base.key;
        push(start);
    }
    return true;
}

// The vehicle may go on along the old route from the join: no restriction
// forbids the turns onto its next links.
bool RejoinSearch::joinAllowed(const RejoinNode& n, const RouteSegment& target) {
    if (s_.request_->pedestrian) return true;
    // run() has already added the arriving link to this history, so the first turn checked is the
    // one from the way back onto the old route.
    uint32_t history = n.history;
    uint32_t at = n.key;
    int links = 0;
    for (const RouteSegment* s = target.next; s && links < kJoinCheckLinks; s = s->next, ++links) {
        RouteSearch::Node node;
        // A node that cannot be read, or that lacks the next link, ends the check in favour of the
        // join.
        if (!s_.readNode(at, node)) return true;
        const int index = node.links.indexOfSegment(s->elementId());
        if (index < 0) return true;
        if (!RouteSearch::isTurnAllowed(history, node.links.links[static_cast<size_t>(index)].link,
                                        *node.entry->roadAttributes))
            return false;
        // The link's index becomes the newest nibble: 0xFFFFFF32 followed by index 4 gives
        // 0xFFFFF324.
        history = (history << 4) | s->linkIndex;
        at = keyOf(*s);
    }
    return true;
}

// What the old route still costs from the end of the target segment.
float RejoinSearch::remainingCost(const RouteSegment& target) const {
    // The total and the cumulative values must come from the same analysis. With 5000 metres in
    // total and 1200 at the end of the target, 3800 remain; at the tail nothing does.
    const Route& old = *s_.request_->oldRoute;
    if (s_.request_->fastest) return static_cast<float>(old.totalTime) - static_cast<float>(target.cumulativeTime);
    return static_cast<float>(old.totalDistance) - static_cast<float>(target.cumulativeDistance);
}

// expand() skips a link for every answer but Usable. The order of the checks matters: pedestrians
// are subject only to the unsafe check, so it has to come before their early return.
int RejoinSearch::rejoinCheckLink(const RouteSearch::Node& node, const RejoinNode& n, int arriving,
                                  int candidate) const {
    const RouteRequest& rq = *s_.request_;
    const RoadAttributes& a = *node.entry->roadAttributes;
    const LinkRecord& link = node.links.links[static_cast<size_t>(candidate)].link;
    const LinkRecord* in = arriving >= 0 ? &node.links.links[static_cast<size_t>(arriving)].link : nullptr;
    // An unsafe link stays open when the arriving link is unsafe too; otherwise a vehicle already
    // on such a stretch could not follow it to its end.
    if (rq.blockUnsafe && a.unsafeCode(link) != 0 && !(in && a.unsafeCode(*in) != 0)) return RouteSearch::Forbidden;
    if (rq.pedestrian) return RouteSearch::Usable;
    if (!(a.accessCode(link) & 1)) return RouteSearch::NotPassable;
    if (!RouteSearch::isTurnAllowed(n.history, link, a)) return RouteSearch::TurnForbidden;
    if (in) {
        if (a.linkKind(link) == 4 && a.linkKind(*in) != 4) return RouteSearch::Forbidden;
        // Going from class 6 or lower into class 7 is refused except during a repair, while going
        // on from one class 7 link to another is allowed.
        if (!repairing_ && a.classCode(*in) <= 6 && a.classCode(link) == 7) return RouteSearch::AboveLevel;
    }
    return RouteSearch::Usable;
}

// The forbidden cost is a price and not a ban: the link can still be travelled when no cheaper way
// leads to a join.
float RejoinSearch::rejoinLinkCost(const RouteSearch::Node& node, int candidate) const {
    const RouteRequest& rq = *s_.request_;
    const RoadAttributes& a = *node.entry->roadAttributes;
    const RoadGraphSection& graph = *node.entry->routeGraph;
    const LinkRecord& link = node.links.links[static_cast<size_t>(candidate)].link;
    const uint32_t id = link.linkId & 0x7FFFFFFF;
    const MapFile* map = node.entry->mapFile.get();
    const uint32_t toll = a.tollCode(link);
    const bool tolled = rq.avoidTolls && (toll == 3 || toll == 1);
    const bool blocked = rq.costOverrides && rq.costOverrides->isBlocked(id, map);
    if (!rq.fastest) {
        if (tolled || blocked || (rq.pedestrian && a.classCode(link) <= 1)) return RouteSearch::kForbiddenCost;
        return static_cast<float>(graph.linkLength(a.lengthCode(link)));
    }
    float cost = tolled ? RouteSearch::kForbiddenCost : static_cast<float>(graph.linkTime(a.timeCode(link)));
    float traffic = 0;
    if (rq.costOverrides && rq.costOverrides->trafficCost(id, map, traffic)) cost = traffic;
    // Blocked is applied last, so that a traffic cost cannot make a blocked link cheap again.
    return blocked ? RouteSearch::kForbiddenCost : cost;
}

// `n` must live in pool_, because its address is kept as the predecessor of the new nodes. False
// means only that the visited table is full.
bool RejoinSearch::expand(const RouteSearch::Node& node, const RejoinNode& n, int arriving) {
    const RoadAttributes& a = *node.entry->roadAttributes;
    const RoadGraphSection& graph = *node.entry->routeGraph;
    RejoinNode* from = const_cast<RejoinNode*>(&n);
    for (int c = 0; c < node.links.count; ++c) {
        // This rules out turning back on the spot. With `arriving` at -1 no link is skipped.
        if (c == arriving) continue;
        const LinkEntry& e = node.links.links[static_cast<size_t>(c)];
        const uint32_t id = e.link.linkId & 0x7FFFFFFF;
        const uint32_t farKey = (node.key & 0xFF000000u) | (e.farNode & RouteSearch::kNoNode);
        if (visited_.count(VisitKey{farKey, id}) || rejoinCheckLink(node, n, arriving, c) != RouteSearch::Usable)
            continue;
        if (visited_.size() >= kVisitedLimit) return false;
        // The cost carries every link's penalty along the way, so that a
        // blocked or tolled link stays expensive past its end node.
        RejoinNode next;
        next.key = farKey;
        next.arrivingLink = id;
        next.history = n.history;
        next.cost = static_cast<uint32_t>(static_cast<float>(n.cost) + rejoinLinkCost(node, c));
        // Time and distance stay free of penalties, since the distance limits and turnAroundCost()
        // need real values.
        next.time = n.time + static_cast<float>(graph.linkTime(a.timeCode(e.link)));
        next.distance = n.distance + graph.linkLength(a.lengthCode(e.link));
        next.level = static_cast<uint8_t>(a.level(e.link));
        next.predecessor = from;
        next.depth = n.depth + 1;
        push(next);
        ++s_.stats_.relaxedLinks;
    }
    if (node.links.extraByte != 0xFF) {
        const uint32_t crossing = s_.maps_.findCrossingNode(node.links.extraByte, s_.nodePosition(node), node.entry);
        if (crossing != RoutingMaps::kNoNode && !visited_.count(VisitKey{crossing, 0})) {
            // The twin is the same place on another map, so cost, distance and history carry over
            // unchanged. Its link 0 keeps run() from adding a history index and foundPath() from
            // making a segment.
            RejoinNode twin = n;
            twin.key = crossing;
            twin.arrivingLink = 0;
            twin.predecessor = from;
            twin.depth = n.depth + 1;
            push(twin);
        }
    }
    return true;
}

void RejoinSearch::run(bool keepBest) {
    const RouteRequest& rq = *s_.request_;
    while (!heap_.empty()) {
        if (s_.cancel_ && s_.cancel_->load()) {
            s_.state_ = SearchState::Cancelled;
            return;
        }
        RejoinNode* n = heap_.top().node;
        heap_.pop();
        const bool beyondNear = !repairing_ && n->distance > kNearLimit;
        // A node at 3200 metres is counted and dropped in a normal run. With uTurnRetry it is
        // still expanded, but only while there is no join yet.
        if (n->distance > kHardLimit || (beyondNear && !rq.uTurnRetry)) {
            ++cutOff_;
            continue;
        }
        if (beyondNear && best_) return;
        ++s_.stats_.settledNodes;
        RouteSearch::Node node;
        if (!s_.readNode(n->key, node)) continue;
        const int arriving = n->arrivingLink ? node.links.indexOfSegment(n->arrivingLink) : -1;
        // This has to precede joinAllowed() and expand(), which both judge turns by the complete
        // history.
        if (arriving >= 0) n->history = (n->history << 4) | static_cast<uint32_t>(arriving);
        const auto target = targets_.find(n->key);
        if (target != targets_.end() && joinAllowed(*n, *target->second)) {
            if (!keepBest || repairing_) {
                best_ = n;
                return;
            }
            // A node at cost 250 with 700 left on the old route makes 950. Against a best of 900
            // it is not kept, and the search goes on through it; a new best is not expanded.
            const float join = remainingCost(*target->second) + static_cast<float>(n->cost);
            if (join < bestCost_) {
                bestCost_ = join;
                best_ = n;
                continue;
            }
        }
        if (!expand(node, *n, arriving)) {
            s_.state_ = SearchState::TableFull;
            s_.fail("the visited table of the rejoin search is full");
            return;
        }
    }
}

// Walking from the join back to the start, pushFront leaves the segments in travel order. The
// start's own link becomes the first segment, which repairRestriction() relies on when it replaces
// `start`.
std::unique_ptr<Route> RejoinSearch::foundPath() {
    const RouteRequest& rq = *s_.request_;
    auto route = std::make_unique<Route>();
    for (const RejoinNode* n = best_; n; n = n->predecessor) {
        if (!n->arrivingLink) continue;
        RouteSearch::Node node;
        if (!s_.readNode(n->key, node)) return nullptr;
        const int index = node.links.indexOfSegment(n->arrivingLink);
        if (index < 0) return s_.fail("a link of the way back is missing at its node"), nullptr;
        RouteSegment segment = s_.makeSegment(node, index);
        if (rq.hasOldRoute) segment.flags |= SegmentFlags::RejoinDetour;
        segment.history = n->history;
        route->pushFront(std::move(segment));
    }
    return route;
}

std::unique_ptr<Route> RejoinSearch::rejoinPath() {
    const RouteRequest& rq = *s_.request_;
    std::unique_ptr<Route> route = foundPath();
    if (!route) return nullptr;
    // The old route goes on after its last segment that ends at the join.
    Route& old = *rq.oldRoute;
    // Searching from the tail finds the last pass through the join node, so a loop the old route
    // makes before it is dropped.
    RouteSegment* join = old.tail();
    while (join && keyOf(*join) != best_->key) join = join->previous;
    if (!join) return s_.fail("the join is not on the old route"), nullptr;
    if (join == old.tail() && best_->arrivingLink != join->elementId()) {
        // The destination lies on the old last link: travel it from the join.
        RouteSearch::Node start;
        // As in foundPath(), a segment is made at the node its link arrives at. Making it at the
        // old start node therefore yields the last link in the opposite direction.
        if (!s_.readNode((best_->key & 0xFF000000u) | join->startNode, start)) return nullptr;
        const int index = start.links.indexOfSegment(join->elementId());
        if (index < 0) return s_.fail("the destination link is missing at its node"), nullptr;
        route->pushBack(s_.makeSegment(start, index));
        return route;
    }
    // This takes the segments out of the request's old route, which is shorter afterwards. When
    // the join is the tail, an empty route comes back and appending it changes nothing.
    std::unique_ptr<Route> rest = old.detachFrom(join->next, nullptr);
    if (rest) route->appendRoute(*rest);
    return route;
}

std::unique_ptr<Route> RejoinSearch::searchRejoinNear(bool useHeading) {
    reset();
    // Set before the early return, so that a failed set-up does not report the outcome of an
    // earlier run.
    outcome_ = Outcome::NothingCutOff;
    if (!collectTargets() || !seed(useHeading)) return nullptr;
    run(true);
    if (best_) {
        outcome_ = Outcome::Joined;
        // best_ may be set although a cancel or a full table stopped the run before all joins were
        // compared; such a join is not used.
        return s_.state_ == SearchState::Running ? rejoinPath() : nullptr;
    }
    outcome_ = cutOff_ == 0 ? Outcome::NothingCutOff : Outcome::CutOff;
    s_.fail("no way back to the route nearby");
    return nullptr;
}

void RejoinSearch::turnAroundCost(uint32_t startKey, uint32_t startLink, float& distance, float& time) {
    reset();
    RouteSearch::Node node;
    if (!s_.readNode(startKey, node)) return;
    const int arriving = node.links.indexOfSegment(startLink);
    RejoinNode start;
    start.key = startKey;
    start.arrivingLink = startLink & 0x7FFFFFFF;
    if (arriving >= 0) start.history = (start.history << 4) | static_cast<uint32_t>(arriving);
    // The start is expanded directly instead of being pushed: popped from the heap, it would match
    // the target at once with distance 0.
    pool_.push_back(start);
    targets_.emplace(startKey, &turnTarget_);
    const uint32_t state = s_.state_;
    if (expand(node, pool_.back(), arriving)) run(false);
    if (best_ && s_.state_ == SearchState::Running) {
        distance += static_cast<float>(best_->distance);
        time += best_->time;
    }
    // A turn that cannot be worked out costs nothing more; only a cancel
    // ends the computation.
    if (s_.state_ != SearchState::Cancelled) s_.state_ = state;
}

bool RejoinSearch::repairRestriction(Route& route, RouteSegment*& start, RouteSegment* violating) {
    reset();
    repairing_ = true;
    for (RouteSegment* s = violating; s; s = s->next) targets_.emplace(keyOf(*s), s);
    RejoinNode from;
    from.key = keyOf(*start);
    from.arrivingLink = start->elementId();
    // The search pushes the arriving link's index itself.
    from.history = (start->history >> 4) | 0xF0000000u;
    // For a `start` history of 0xFFFFF321 the node holds 0xFFFFFF32 until run() shifts the 1 back
    // in.
    push(from);
    run(false);
    repairing_ = false;
    if (!best_ || s_.state_ != SearchState::Running) return false;
    std::unique_ptr<Route> detour = foundPath();
    if (!detour || detour->empty()) return false;
    // The targets begin at `violating`, so the last match seen from the tail cannot lie before
    // `start`.
    RouteSegment* reached = route.tail();
    while (reached && keyOf(*reached) != best_->key) reached = reached->previous;
    if (!reached) return false;
    RouteSegment* before = start->previous;
    // The detached run is destroyed at once, which frees `start`, `violating` and everything up to
    // `reached`. The caller may go on only from the updated `start`.
    route.detachFrom(start, reached);
    RouteSegment* first = detour->head();
    route.insertAfter(*detour, before);
    start = first;
    return true;
}

bool RejoinSearch::validateRestrictions(Route& route) {
    RouteSegment* s = route.head();
    if (!s) return true;
    // Nothing is known before the head, so the older places hold 15, which matches no link field
    // of a restriction.
    s->history = 0xFFFFFFF0u | s->linkIndex;
    int repairs = 0;
    for (RouteSegment* previous = s; (s = previous->next) != nullptr; previous = s) {
        RouteSearch::Node node;
        if (!s_.readNode((keyOf(*previous) & 0xFF000000u) | previous->node, node)) return false;
        const int index = node.links.indexOfSegment(s->elementId());
        if (index < 0) return false;
        const LinkRecord& link = node.links.links[static_cast<size_t>(index)].link;
        const RoadAttributes& a = *node.entry->roadAttributes;
        bool repaired = false;
        for (uint32_t i = 0; i < a.restrictionCount(link) && !repaired; ++i) {
            const uint32_t code = a.restrictionCode(link, i);
            int matched = 0;
            // The code's nibbles, lowest first, are compared with the history from the newest link
            // back. Code 0xFFFFFF21 against history 0xFFFFF321 matches 1 and 2, then meets 15, so
            // `matched` is 2.
            for (uint32_t field = code & 15; matched < 7 && field != 15; field = (code >> (4 * matched)) & 15) {
                if (field != ((previous->history >> (4 * matched)) & 15)) break;
                ++matched;
            }
            // The restriction applies only if its code ends right after the matched links; a
            // mismatch leaves a nibble other than 15 there.
            if (matched < 2 || ((code >> (4 * matched)) & 15) != 15) continue;
            // The detour leaves the route before the first link of the
            // forbidden way.
            RouteSegment* start = previous;
            // With `matched` at 2 the forbidden way covers `previous` and the segment before it,
            // so two steps back reach the last segment ahead of it.
            for (int back = 0; back < matched && start; ++back) start = start->previous;
            if (!start || repairs >= kRepairLimit || !repairRestriction(route, start, s)) continue;
            ++repairs;
            repaired = true;
            // The old `s` and `previous` are freed by now. The walk resumes at the detour's first
            // segment, whose history foundPath() has set, so the detour's own turns are checked
            // too.
            s = start;
        }
        if (!repaired) s->history = (previous->history << 4) | s->linkIndex;
    }
    return true;
}

}  // namespace korvel
