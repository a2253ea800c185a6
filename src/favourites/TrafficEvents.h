// What the favourites store needs of the route finder's traffic: the events
// with their feed ids, to store them at shutdown and give them back at the
// next start, and to hand over the events of a traffic feed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvel {

struct FeedTrafficEvent {
    // The feed's id of the event (the favourite's itemServerId once stored).
    uint32_t id = 0;
    // The number of its "traffic_%u" icon.
    uint32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string title;
    std::string description;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
};

class TrafficEventTable {
public:
    virtual ~TrafficEventTable() = default;
    // On the user-interface thread.
    virtual std::vector<FeedTrafficEvent> trafficEvents() const = 0;
    // The events given that lie on a road replace every event, and routes
    // are checked against them. Called on the thread of an import: it gives
    // up, the events left as they were, once `stopped` answers true.
    virtual void replaceTraffic(const std::vector<FeedTrafficEvent>& events, const std::function<bool()>& stopped) = 0;
    // The events changed: routes are checked against them. On any thread.
    virtual void requestTrafficCheck() = 0;
};

}  // namespace korvel
