/*
 * Holds the traffic events and the blocked links, and decides which of the two the next route
 * computation honours. A computation reads both through pointers, so new events and clears wait in
 * queues while one runs, and onWorkerIdle() works them off afterwards. Drawing goes through a
 * cached snapshot built under the route lock, which is discarded when the contents change. The
 * road-block actions choose what to honour first and only then ask for a new route.
 */
#include "navigation/traffic/TrafficControl.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteFinderHost.h"
#include "navigation/routing/RouteListener.h"

#include <mutex>

namespace korvel {

namespace {

LinkKey keyOf(const RouteSegment& segment) {
    return LinkKey{segment.elementId(), segment.map};
}

LinkKey keyOf(const MapEntry& entry, uint32_t linkId) {
    // The top bit is dropped so the key agrees with the 31-bit ids used in lookups: 0x80000010
    // becomes 0x10.
    return LinkKey{linkId & 0x7FFFFFFF, entry.mapFile.get()};
}

// The segment of `route` that `segment` points at.
const RouteSegment* findSegment(const Route* route, const RouteSegment* segment) {
    // Only addresses are compared and `segment` is never read through, so a pointer left from
    // another route just gives null, as does a null route.
    for (const RouteSegment* s = route ? route->head() : nullptr; s; s = s->next)
        if (s == segment) return s;
    return nullptr;
}

}  // namespace

void TrafficControl::honour(const TrafficTable* traffic, const BlockedSegmentSet* blocked) {
    honoured_.traffic = traffic;
    honoured_.blocked = blocked;
    // The finder is given the address of the member, or null when neither table is honoured. A
    // caller changing one half passes the other half back in.
    routing_.setCostOverrides(honoured_.any() ? &honoured_ : nullptr);
}

// Only builds the event and leaves the table alone; the result is empty when a text is missing or
// no road lies within kMatchRadius.
TrafficControl::PlacedEvent TrafficControl::placeTrafficEvent(uint32_t kind, uint32_t severity, MapPoint position,
                                                              const std::string* title, const std::string* description,
                                                              uint32_t startTime, uint32_t endTime) const {
    if (!title || !description) return {};
    const RoadPick pick = routing_.nearestRoad(position, kMatchRadius);
    if (!pick.valid()) return {};
    auto event = std::make_unique<TrafficEvent>();
    event->kind = kind;
    event->position = position;
    event->severity = severity;
    event->title = *title;
    event->description = *description;
    event->startTime = startTime;
    event->endTime = endTime;
    const uint32_t linkId = pick.hit.offset & 0x7FFFFFFF;
    // From severity 4 on the link counts as closed whatever its data. Below that the cost grows
    // out of the link's own travel time, and stays at its default if the map lacks the sections or
    // the link isn't found at the node.
    if (severity >= 4) {
        event->cost = TrafficTable::kClosedCost;
    } else {
        const MapEntry& map = *pick.entry;
        LinkList node;
        if (map.routeGraph && map.roadAttributes && map.routeGraph->readNode(pick.hit.firstNode, node)) {
            const int index = node.indexOfSegment(linkId);
            if (index >= 0) {
                const LinkRecord& link = node.links[static_cast<size_t>(index)].link;
                event->cost =
                    TrafficTable::costFor(severity, map.routeGraph->linkTime(map.roadAttributes->timeCode(link)));
            }
        }
    }
    return PlacedEvent{pick.entry, linkId, std::move(event)};
}

// Returns 1 for an event that is merely queued too; what the table answers later is not reported.
int TrafficControl::addTrafficSegment(const MapEntry& entry, uint32_t linkId, std::unique_ptr<TrafficEvent> event) {
    // A computation may be reading the table: the event waits for its end.
    if (routing_.computing()) {
        pendingEvents_.push_back(PlacedEvent{&entry, linkId, std::move(event)});
        return 1;
    }
    // The map view's thread reads the table under the route lock.
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    if (!table_) table_ = std::make_unique<TrafficTable>();
    snapshot_.reset();
    return table_->add(keyOf(entry, linkId), std::move(event)) ? 1 : 0;
}

void TrafficControl::offerTraffic(std::vector<PlacedEvent> events) {
    std::lock_guard<std::mutex> hold(offerLock_);
    // A set not yet taken is overwritten. An empty one still counts as an offer and empties the
    // table, which is why the member is optional.
    offered_ = std::move(events);
    offeredCheck_ = true;
}

void TrafficControl::offerTrafficCheck() {
    std::lock_guard<std::mutex> hold(offerLock_);
    offeredCheck_ = true;
}

// On the user-interface thread with the worker idle: the set offered last
// replaces the table, and the check asked for is due.
void TrafficControl::takeOffered() {
    std::optional<std::vector<PlacedEvent>> events;
    {
        std::lock_guard<std::mutex> hold(offerLock_);
        // Swapping keeps the lock short: the table is rebuilt after it is released, so an offering
        // thread never waits for that.
        events.swap(offered_);
        // A check left pending earlier must survive, hence the flags are combined.
        trafficCheckPending = trafficCheckPending || offeredCheck_;
        offeredCheck_ = false;
    }
    if (!events) return;
    clearTraffic();
    for (PlacedEvent& placed : *events) addTrafficSegment(*placed.entry, placed.linkId, std::move(placed.event));
}

void TrafficControl::clearTraffic() {
    // Waiting events belong to the old contents and go at once, even if the clear itself has to
    // wait.
    pendingEvents_.clear();
    if (routing_.computing()) {
        pendingClear_ = true;
        return;
    }
    pendingClear_ = false;
    // These entries point at events the table owns, and the finder may point at the table, so both
    // let go before it is destroyed.
    trafficOnRoute_.clear();
    honour(nullptr, honoured_.blocked);
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    table_.reset();
    snapshot_.reset();
}

void TrafficControl::onWorkerIdle() {
    if (routing_.computing()) return;
    // Events queued after a clear outlive it.
    std::vector<PlacedEvent> pending = std::move(pendingEvents_);
    pendingEvents_.clear();
    // clearTraffic() empties pendingEvents_ as well, so the queue had to be moved out before this
    // call.
    if (pendingClear_) clearTraffic();
    {
        std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
        for (PlacedEvent& p : pending) {
            if (!table_) table_ = std::make_unique<TrafficTable>();
            table_->add(keyOf(*p.entry, p.linkId), std::move(p.event));
            snapshot_.reset();
        }
    }
    // Comes after the queued events because an offered set replaces everything in the table.
    takeOffered();
    // During a reroute the flag stays set and a later idle call runs the check.
    if (trafficCheckPending && !routing_.rerouting()) requestTrafficCheck();
}

int TrafficControl::applyTraffic() {
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    trafficOnRoute_.clear();
    const std::shared_ptr<const Route> route = routing_.currentRoute();
    if (!table_ || !route) return 0;
    const uint32_t now = routing_.clockSeconds();
    const RouteSegment* lastWithEvent = nullptr;
    for (const RouteSegment* s = route->head(); s; s = s->next) {
        const TrafficEvent* event = table_->find(keyOf(*s));
        if (!event) continue;
        // The end time itself already counts as expired.
        if (now >= event->endTime) {
            table_->remove(keyOf(*s));
            snapshot_.reset();
            continue;
        }
        // A run of neighbouring segments with events is listed once, by its first segment: events
        // on segments 3, 4, 5 and 8 give entries for 3 and 8. An expired event breaks a run.
        if (!lastWithEvent || lastWithEvent != s->previous) trafficOnRoute_.push_back(TrafficOnRoute{s, event});
        lastWithEvent = s;
    }
    // Sent even when the list is empty, so listeners can drop what they showed. They get the
    // member's address, not a copy, and are called with the route lock held.
    routing_.notifyListeners(RouteEventRecord::trafficUpdated(&trafficOnRoute_));
    return 1;
}

const TrafficEvent* TrafficControl::eventOn(const RouteSegment& segment) const {
    return table_ ? table_->find(keyOf(segment)) : nullptr;
}

std::shared_ptr<const TrafficSnapshot> TrafficControl::trafficSnapshot() const {
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    if (!table_ && !blocked_) return nullptr;
    // Built on the first request after a change and shared by later callers; the lock keeps table
    // and set still meanwhile.
    if (!snapshot_) snapshot_ = std::make_shared<const TrafficSnapshot>(table_.get(), blocked_.get());
    return snapshot_;
}

void TrafficControl::requestTrafficCheck() {
    if (!routing_.computing() && !routing_.rerouting()) {
        trafficCheckPending = false;
        applyTraffic();
    } else {
        trafficCheckPending = true;
    }
}

// Needs blocked_ to exist and the route lock held, so that no snapshot is built between the reset
// and the insert. The class is 0 without road attributes.
bool TrafficControl::insertBlocked(const RouteSegment& segment) {
    const uint32_t roadClass =
        segment.entry && segment.entry->roadAttributes ? segment.entry->roadAttributes->classCode(segment.link) : 0;
    snapshot_.reset();
    return blocked_->insert(keyOf(segment), roadClass);
}

// A full set is useless (the block would hold only part of the road): it is
// dropped, and no request may still name it.
void TrafficControl::dropBlockedSet() {
    honour(honoured_.traffic, nullptr);
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    blocked_.reset();
    snapshot_.reset();
}

void TrafficControl::setBlockedRoads(const RouteSegment* first, const RouteSegment* end) {
    // The worker may be reading the set: the computation is given up first.
    if (routing_.computing()) {
        routing_.stopComputation();
    }
    // The snapshot is made under the route lock, on any thread.
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    if (!blocked_) blocked_ = std::make_unique<BlockedSegmentSet>();
    // Adds to links already blocked, unlike blockRouteAhead(), which starts afresh. `end` itself
    // stays free, and a null `end` blocks to the route's last segment.
    for (const RouteSegment* s = first; s && s != end; s = s->next) {
        if (!insertBlocked(*s)) {
            dropBlockedSet();
            return;
        }
    }
    honour(honoured_.traffic, blocked_.get());
}

int TrafficControl::blockRouteAhead(uint32_t distance) {
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    const RouteSegment* current = findSegment(routing_.currentRoute().get(), routing_.guidedSegment());
    blockedAhead_.clear();
    // On the last segment there is nothing ahead to block.
    if (!current || !current->next) return 0;
    // An existing set is emptied in place, so a pointer to it in honoured_ stays valid.
    if (blocked_)
        blocked_->clear();
    else
        blocked_ = std::make_unique<BlockedSegmentSet>();
    snapshot_.reset();
    blockedAhead_.push_back(current);
    if (!insertBlocked(*current)) {
        dropBlockedSet();
        return 0;
    }
    uint32_t sum = 0;
    // The current segment is blocked but its length isn't counted, and the segment that reaches
    // the distance is still included: for 600 m and following lengths of 300, 400 and 500, the
    // first two are blocked, 700 m in all.
    for (const RouteSegment* s = current->next; s && sum < distance; s = s->next) {
        blockedAhead_.push_back(s);
        if (!insertBlocked(*s)) {
            dropBlockedSet();
            return 0;
        }
        sum += s->lengthMetres;
    }
    return 1;
}

int TrafficControl::recompute() {
    return routing_.recomputeFromPosition() ? 1 : 0;
}

int TrafficControl::handleRoadBlock(int action, uint32_t distance) {
    if (routing_.computing() || routing_.rerouting()) return 0;
    switch (action) {
        case RoadBlockAction::Reset:
            routing_.setAlternative(0);
            // Table and set keep their contents; the next computation merely ignores them.
            honour(nullptr, nullptr);
            return recompute();
        case RoadBlockAction::NextAlternative:
            routing_.setAlternative(routing_.alternative() + 1);
            return recompute();
        case RoadBlockAction::BlockAhead: {
            if (!routing_.currentRoute() || distance == 0) return 0;
            if (!blockRouteAhead(distance)) {
                // A set honoured from an earlier block must not steer later computations once this
                // one has failed.
                honour(honoured_.traffic, nullptr);
                return 0;
            }
            honour(honoured_.traffic, blocked_.get());
            routing_.rerouteAroundBlock(distance > kLongBlock);
            return 1;
        }
        case RoadBlockAction::RecomputeWithTraffic:
            if (!table_ || trafficOnRoute_.empty()) return 0;
            // Declined when the table is already honoured with alternative 0; with another
            // alternative chosen, the action goes ahead and returns to 0.
            if (honoured_.traffic == table_.get() && routing_.alternative() == 0) return 0;
            routing_.setAlternative(0);
            honour(table_.get(), honoured_.blocked);
            return recompute();
        case RoadBlockAction::ReapplyBlocks:
            // Asks for the honoured set, not blocked_: after Reset the set may still be filled but
            // no longer counts.
            if (!routing_.currentRoute() || !honoured_.blocked) return 0;
            return recompute();
        default:
            return recompute();
    }
}

void TrafficControl::onRouteCleared(bool resetRoadBlocks) {
    // Both lists point at segments of the route being cleared, so they are emptied whatever the
    // flag says.
    trafficOnRoute_.clear();
    blockedAhead_.clear();
    if (!resetRoadBlocks) return;
    // Traffic is no longer honoured either, though its table stays; the blocked set is emptied
    // below but kept for reuse.
    honour(nullptr, nullptr);
    std::lock_guard<std::recursive_mutex> hold(routing_.routeLock());
    if (blocked_) blocked_->clear();
    snapshot_.reset();
}

}  // namespace korvel
