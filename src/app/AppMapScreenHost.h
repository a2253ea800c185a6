// The map screen's settings and its word to the program about the country
// under the map's centre, over the application's settings store and event
// queue.
#pragma once

#include "screens/map/MapScreenHost.h"

namespace korvel {

class Application;

class AppMapScreenHost : public MapScreenHost {
public:
    explicit AppMapScreenHost(Application& app) : app_(app) {}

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
    Application& app_;
};

}  // namespace korvel
