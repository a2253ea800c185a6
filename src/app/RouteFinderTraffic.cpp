/*
 * Carries traffic events between the favourites store's plain records and the route finder's
 * traffic control. Reading copies the events out of the control's table; replacing places each
 * record on a road and then hands over the whole set in one call, so an import that is stopped
 * halfway offers nothing.
 */
#include "app/RouteFinderTraffic.h"

#include "navigation/traffic/TrafficControl.h"

namespace korvel {

std::vector<FeedTrafficEvent> RouteFinderTraffic::trafficEvents() const {
    std::vector<FeedTrafficEvent> events;
    const TrafficTable* table = control_.trafficTable();
    // A control without a table reads the same as one whose table is empty.
    if (table == nullptr) {
        return events;
    }
    for (const TrafficEvent* event : table->events()) {
        events.push_back({event->kind, event->severity, event->position.x, event->position.y, event->title,
                          event->description, event->startTime, event->endTime});
    }
    return events;
}

// Each event is looked for on the maps here, on the import's thread: the
// finder's thread takes the whole set at its next idle step.
void RouteFinderTraffic::replaceTraffic(const std::vector<FeedTrafficEvent>& events,
                                        const std::function<bool()>& stopped) {
    std::vector<TrafficControl::PlacedEvent> placed;
    for (const FeedTrafficEvent& event : events) {
        if (stopped()) {
            return;
        }
        TrafficControl::PlacedEvent onRoad =
            control_.placeTrafficEvent(event.id, event.kind, MapPoint{event.x, event.y}, &event.title,
                                       &event.description, event.startTime, event.endTime);
        if (onRoad.event) {
            placed.push_back(std::move(onRoad));
        }
    }
    // The offer is made even when no event found a road, so an empty feed reaches the control too.
    control_.offerTraffic(std::move(placed));
}

void RouteFinderTraffic::requestTrafficCheck() {
    control_.offerTrafficCheck();
}

}  // namespace korvel
