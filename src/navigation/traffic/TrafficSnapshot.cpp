/*
 * Copies the events and the blocked links out of the live table and set in one pass each, so that
 * later lookups touch the copies alone.
 */
#include "navigation/traffic/TrafficSnapshot.h"

#include "mapdata/RouteSegment.h"
#include "navigation/traffic/BlockedSegmentSet.h"
#include "navigation/traffic/TrafficTable.h"

namespace korvel {

TrafficSnapshot::TrafficSnapshot(const TrafficTable* table, const BlockedSegmentSet* blocked)
    : hasBlockedSet_(blocked != nullptr) {
    if (table != nullptr) {
        // The newest event of a link comes first and is kept.
        table->forEachEvent([this](LinkKey key, const TrafficEvent& event) {
            // The index is taken before the push_back, and a link already present keeps its first
            // one: events 5 and 6 on one link leave 5.
            newest_.try_emplace(key, events_.size());
            events_.push_back(event);
        });
    }
    if (blocked != nullptr) {
        blocked->forEach([this](LinkKey key, uint32_t roadClass) { blocked_.emplace_back(key, roadClass); });
    }
}

const TrafficEvent* TrafficSnapshot::eventOn(const RouteSegment& segment) const {
    const auto found = newest_.find(LinkKey{segment.elementId(), segment.map});
    return found != newest_.end() ? &events_[found->second] : nullptr;
}

}  // namespace korvel
