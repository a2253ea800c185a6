// What the speed-camera store asks of the maps, answered from the map
// registry and the routing options. The store's warnings are not driven by
// the drive yet, so the road being driven has no limit and no country, and
// an imported alert is not placed in a country.
#pragma once

#include "alerts/AlertsHost.h"

namespace korvel {

class Application;

class AppAlertMaps : public AlertMaps {
public:
    explicit AppAlertMaps(Application& app) : app_(app) {}

    std::optional<uint16_t> countryNear(int32_t x, int32_t y, int32_t radius) override;
    uint16_t viewCountry() override;
    bool adventureMode() override;
    int roadSpeedLimit() override { return 0; }
    std::optional<uint16_t> roadCountry() override { return std::nullopt; }

private:
    Application& app_;
};

}  // namespace korvel
