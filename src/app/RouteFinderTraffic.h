// The route finder's traffic as the favourites store sees it: the events of
// a traffic feed go to the finder's traffic control, and the events it
// holds are read back to be kept over a restart. The feed's id of an event
// travels in the finder's event kind (which the finder only carries), the
// number of its "traffic_%u" icon in the severity (4: a closed road).
#pragma once

#include "favourites/TrafficEvents.h"

namespace korvel {

class TrafficControl;

class RouteFinderTraffic : public TrafficEventTable {
public:
    explicit RouteFinderTraffic(TrafficControl& control) : control_(control) {}

    std::vector<FeedTrafficEvent> trafficEvents() const override;
    // Each placed on the road nearest to its position; dropped without one.
    void replaceTraffic(const std::vector<FeedTrafficEvent>& events, const std::function<bool()>& stopped) override;
    void requestTrafficCheck() override;

private:
    TrafficControl& control_;
};

}  // namespace korvel
