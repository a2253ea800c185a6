// The map screen's settings and its word to the program about the country
// under the map's centre, over the settings store and the user-interface
// thread's event queue.
#pragma once

#include "screens/map/MapScreenHost.h"

namespace korvel {

class AppUiThread;
class PoiHost;
struct StoresWing;

class AppMapScreenHost : public MapScreenHost {
public:
    // The settings are the stores wing's; the country change is posted to
    // the user-interface thread, and a location is sent over the POI host.
    AppMapScreenHost(StoresWing& stores, AppUiThread& ui, PoiHost& poi) : stores_(stores), ui_(ui), poi_(poi) {}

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

private:
    StoresWing& stores_;
    AppUiThread& ui_;
    PoiHost& poi_;
};

}  // namespace korvel
