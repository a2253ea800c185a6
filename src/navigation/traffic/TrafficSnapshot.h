// The traffic table as it stood at one moment: the newest event of every
// link, copied. Shared and never changed once made, so a screen keeps it
// while the feed adds, replaces or drops events in the table.
#pragma once

#include <unordered_map>

#include "navigation/traffic/LinkKey.h"
#include "navigation/traffic/TrafficEvent.h"

namespace korvel {

class TrafficTable;
struct RouteSegment;

class TrafficSnapshot {
public:
    explicit TrafficSnapshot(const TrafficTable& table);

    // The newest traffic event on the segment's link, or null.
    const TrafficEvent* eventOn(const RouteSegment& segment) const;
    size_t count() const { return events_.size(); }

private:
    std::unordered_map<LinkKey, TrafficEvent, LinkKeyHash> events_;
};

}  // namespace korvel
