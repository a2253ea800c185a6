#include "app/AppAlertMaps.h"

#include "app/Application.h"

namespace korvel {

std::optional<uint16_t> AppAlertMaps::countryNear(int32_t /*x*/, int32_t /*y*/, int32_t /*radius*/) {
    return std::nullopt;
}

uint16_t AppAlertMaps::viewCountry() {
    return app_.maps.registry ? app_.maps.registry->currentCountry : kNoCountry;
}

bool AppAlertMaps::adventureMode() {
    return app_.navigation.adventureMode;
}

}  // namespace korvel
