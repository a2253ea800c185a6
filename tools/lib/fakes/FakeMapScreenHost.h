// The MapScreenHost of a program without settings or event queue: no view,
// fields or volume are stored, storing keeps nothing, the lanes show in
// detail, the light stays as it is and a country change goes unheard. A
// test derives from it and overrides the hooks whose behaviour it stubs.
#pragma once

#include "screens/map/MapScreenHost.h"

namespace korvel::test {

class FakeMapScreenHost : public MapScreenHost {
public:
    StoredMapView storedView() override;
    void storeView(const StoredMapView& view) override;
    void storeRouteOrigin(MapPoint origin) override;
    std::vector<std::string> shownFields(HudFieldSet set) override;
    void storeShownFields(HudFieldSet set, const std::vector<std::string>& names) override;
    bool simplifiedLanes() override;
    void setSimplifiedLanes(bool simplified) override;
    bool automaticLight() override;
    int speakerVolume() override;
    void setSpeakerVolume(int level) override;
    RouteChoices routeChoices() override;
    void storeRouteChoices(const RouteChoices& choices) override;
    void countryChanged(uint16_t country) override;
    void sendLocation(const std::string& name, MapPoint place) override;
};

}  // namespace korvel::test
