// What the speed-camera store asks of the maps, answered from the map
// registry, the routing options and the map screen's guidance copy (the
// road's speed limit) and the motion model's road match (the road's
// country). An imported alert is not placed in a country.
#pragma once

#include "alerts/AlertsHost.h"

namespace korvel {

struct MapsWing;
struct NavigationWing;
struct ScreensWing;

class AppAlertMaps : public AlertMaps {
public:
    AppAlertMaps(const MapsWing& maps, const NavigationWing& navigation, const ScreensWing& screens)
        : maps_(maps), navigation_(navigation), screens_(screens) {}

    std::optional<uint16_t> countryNear(int32_t x, int32_t y, int32_t radius) override;
    uint16_t viewCountry() override;
    bool adventureMode() override;
    int roadSpeedLimit() override;
    std::optional<uint16_t> roadCountry() override;
    std::string countrySign(uint16_t country) override;

private:
    const MapsWing& maps_;
    const NavigationWing& navigation_;
    const ScreensWing& screens_;
};

}  // namespace korvel
