// The traffic table and the blocked roads as they stood at one moment,
// copied. Shared and never changed once made, so a screen or the map drawing
// keeps it, on any thread, while the feed adds, replaces or drops events in
// the table and the road-block actions change the blocked set.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "navigation/traffic/LinkKey.h"
#include "navigation/traffic/TrafficEvent.h"

namespace korvel {

class BlockedSegmentSet;
class TrafficTable;
struct RouteSegment;

class TrafficSnapshot {
public:
    // Either may be null: then the snapshot holds no events, or no blocked set.
    TrafficSnapshot(const TrafficTable* table, const BlockedSegmentSet* blocked);

    // The newest traffic event on the segment's link, or null.
    const TrafficEvent* eventOn(const RouteSegment& segment) const;
    // Links with an event.
    size_t count() const { return newest_.size(); }
    // Every event, shadowed ones too, in the table's order.
    const std::vector<TrafficEvent>& events() const { return events_; }

    // There was a blocked set (it may be empty).
    bool hasBlockedSet() const { return hasBlockedSet_; }
    // Visits every blocked link with its road class, in the set's order.
    template <typename Visit>
    void forEachBlocked(Visit visit) const {
        for (const auto& [key, roadClass] : blocked_) visit(key, roadClass);
    }

private:
    std::vector<TrafficEvent> events_;
    // The index in events_ of the newest event of every link.
    std::unordered_map<LinkKey, size_t, LinkKeyHash> newest_;
    std::vector<std::pair<LinkKey, uint32_t>> blocked_;
    bool hasBlockedSet_ = false;
};

}  // namespace korvel
