// The table of reported traffic events by link and map. A later event on a
// link shadows an earlier one: inserting never looks for the key, lookups
// and removals find the newest.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/ChainedHashMap.h"
#include "navigation/traffic/LinkKey.h"
#include "navigation/traffic/TrafficEvent.h"

namespace korvel {

class TrafficTable {
public:
    static constexpr uint64_t kRequestedSize = 1001;
    // The cost of a closed road: that of a forbidden link.
    static constexpr float kClosedCost = 1048575.0f;

    // The cost of a link of `linkTime` seconds under an event of `severity`.
    static float costFor(uint32_t severity, uint32_t linkTime);

    // False when memory ran out (the event is dropped).
    bool add(LinkKey key, std::unique_ptr<TrafficEvent> event);
    const TrafficEvent* find(LinkKey key) const;
    // Removes (and destroys) the newest event of the link.
    void remove(LinkKey key);
    void clear() { events_.reset(); }
    // Every stored event, shadowed ones too, in no particular order.
    std::vector<const TrafficEvent*> events() const;
    // Calls `visit(key, event)` for every stored event, the newest of a link
    // before the ones it shadows.
    template <typename Visit>
    void forEachEvent(Visit visit) const {
        for (auto it = events_.firstEntry(); !it.atEnd(); it = events_.next(it)) visit(it.node->key, *it.node->value);
    }
    uint32_t count() const { return events_.count(); }

private:
    // Lookups of the chained map are not const, although they change nothing.
    mutable ChainedHashMap<LinkKey, std::unique_ptr<TrafficEvent>, LinkKeyBucketHash> events_{kRequestedSize};
};

}  // namespace korvel
