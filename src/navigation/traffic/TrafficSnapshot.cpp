#include "navigation/traffic/TrafficSnapshot.h"

#include "mapdata/RouteSegment.h"
#include "navigation/traffic/TrafficTable.h"

namespace korvel {

TrafficSnapshot::TrafficSnapshot(const TrafficTable& table) {
    // The newest event of a link comes first and is kept.
    table.forEachEvent([this](LinkKey key, const TrafficEvent& event) { events_.try_emplace(key, event); });
}

const TrafficEvent* TrafficSnapshot::eventOn(const RouteSegment& segment) const {
    const auto found = events_.find(LinkKey{segment.elementId(), segment.map});
    return found != events_.end() ? &found->second : nullptr;
}

}  // namespace korvel
