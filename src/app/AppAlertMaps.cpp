#include "app/AppAlertMaps.h"

#include "app/Application.h"
#include "screens/map/MapDialog.h"

namespace korvel {

std::optional<uint16_t> AppAlertMaps::countryNear(int32_t /*x*/, int32_t /*y*/, int32_t /*radius*/) {
    return std::nullopt;
}

uint16_t AppAlertMaps::viewCountry() {
    return app_.maps.registry ? app_.maps.registry->currentCountry : kNoCountry;
}

int AppAlertMaps::roadSpeedLimit() {
    const auto* screen = dynamic_cast<MapDialog*>(app_.screens.mapScreen);
    return screen != nullptr ? int(screen->guidanceCopy().speedLimit) : 0;
}

bool AppAlertMaps::adventureMode() {
    return app_.navigation.adventureMode;
}

}  // namespace korvel
