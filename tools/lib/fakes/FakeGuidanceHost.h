/*
 * Lets guidance code run against a host that has no route, sound or settings behind it. A test
 * derives from it and overrides just the hooks it cares about.
 */
#pragma once

#include "navigation/guidance/GuidanceHost.h"

namespace korvel::test {

// Has no fields, so one object can serve several tests without carrying anything over.
class FakeGuidanceHost : public GuidanceHost {
public:
    bool pedestrian() const override;
    bool metricUnits() const override;
    int32_t language() const override;
    bool twelveHourClock() const override;
    void storeDestination(MapPoint destination) override;
    void recalculate() override;
    void notifyListeners(const RouteEventRecord& record) override;
    void onItineraryPosition() override;
    bool routeEndsAtWaypoint() const override;
    MapPoint originRoadPosition() const override;
    MapPoint destinationPosition() const override;
    bool soundPlaying() const override;
    void stopSound() override;
};

}  // namespace korvel::test
