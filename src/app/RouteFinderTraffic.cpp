#include "app/RouteFinderTraffic.h"

#include "navigation/traffic/TrafficControl.h"

namespace korvel {

std::vector<FeedTrafficEvent> RouteFinderTraffic::trafficEvents() const {
    std::vector<FeedTrafficEvent> events;
    const TrafficTable* table = control_.trafficTable();
    if (table == nullptr) {
        return events;
    }
    for (const TrafficEvent* event : table->events()) {
        events.push_back({event->kind, event->severity, event->position.x, event->position.y, event->title,
                          event->description, event->startTime, event->endTime});
    }
    return events;
}

void RouteFinderTraffic::addTrafficEvent(const FeedTrafficEvent& event) {
    control_.addTrafficEvent(event.id, event.kind, MapPoint{event.x, event.y}, &event.title, &event.description,
                             event.startTime, event.endTime);
}

void RouteFinderTraffic::clearTraffic() {
    control_.clearTraffic();
}

void RouteFinderTraffic::requestTrafficCheck() {
    control_.requestTrafficCheck();
}

}  // namespace korvel
