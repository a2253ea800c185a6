/*
 * Prices a link by the severity of its event, and keeps the events in a chained hash map that owns
 * them: the pointers from find and events last until the event is removed or the table is cleared.
 */
#include "navigation/traffic/TrafficTable.h"

#include <array>

namespace korvel {

namespace {
constexpr std::array<float, 4> kSeverityFactors = {1.0f, 1.3f, 4.0f, 12.0f};
}

float TrafficTable::costFor(uint32_t severity, uint32_t linkTime) {
    // Severity 4 and above counts as closed whatever the link time; below that, 60 seconds at
    // severity 2 cost 60 * 4.0 = 240.
    if (severity >= kSeverityFactors.size()) return kClosedCost;
    return static_cast<float>(linkTime) * kSeverityFactors[severity];
}

bool TrafficTable::add(LinkKey key, std::unique_ptr<TrafficEvent> event) {
    return events_.insert(key, std::move(event)) != InsertResult::NoRoom;
}

const TrafficEvent* TrafficTable::find(LinkKey key) const {
    const std::unique_ptr<TrafficEvent>* event = events_.findValue(key);
    return event ? event->get() : nullptr;
}

void TrafficTable::remove(LinkKey key) {
    events_.remove(key);
}

std::vector<const TrafficEvent*> TrafficTable::events() const {
    std::vector<const TrafficEvent*> all;
    for (auto it = events_.firstEntry(); !it.atEnd(); it = events_.next(it)) {
        all.push_back(it.node->value.get());
    }
    return all;
}

}  // namespace korvel
