// What the map screen keeps in the program's settings and tells the
// program, beside what it asks of the menus: the view and the route's
// origin it leaves behind, the heads-up fields chosen for each mode, the
// lane assistant's form, the light mode, the speaker volume, the route
// choices of its confirmation pane, and the country its centre lies in.
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// The view the screen showed when it was left: its centre and scale. A
// first start has none (an unset centre).
struct StoredMapView {
    MapPoint centre;
    float scale = 0;

    bool stored() const { return centre.x != kUnsetCoordinate && centre.y != kUnsetCoordinate; }
};

// The heads-up fields are chosen apart for the free map, navigation,
// adventure navigation and the cursor's context.
enum class HudFieldSet { FreeRoad, Navigation, AdventureNavigation, Context };

// The route computation's choices the confirmation pane offers: the
// routing mode by its settings name ("fastest", "shortest", "pedestrian")
// and whether toll roads are avoided.
struct RouteChoices {
    std::string mode;
    bool avoidTolls = false;
};

class MapScreenHost {
public:
    virtual ~MapScreenHost() = default;

    virtual StoredMapView storedView() = 0;
    virtual void storeView(const StoredMapView& view) = 0;
    // Where the route started when the screen was left (unset: no route),
    // for the question to resume it at the next start.
    virtual void storeRouteOrigin(MapPoint origin) = 0;
    // The names of the fields chosen for the set, in their order.
    virtual std::vector<std::string> shownFields(HudFieldSet set) = 0;
    virtual void storeShownFields(HudFieldSet set, const std::vector<std::string>& names) = 0;
    // The lane assistant shows one simplified sign rather than the lanes.
    virtual bool simplifiedLanes() = 0;
    virtual void setSimplifiedLanes(bool simplified) = 0;
    // The backlight follows day and night.
    virtual bool automaticLight() = 0;
    // The speaker volume, 0 to 5; -1 while none is stored.
    virtual int speakerVolume() = 0;
    virtual void setSpeakerVolume(int level) = 0;
    virtual RouteChoices routeChoices() = 0;
    virtual void storeRouteChoices(const RouteChoices& choices) = 0;
    // The map's centre lies in another country: its alerts are loaded.
    virtual void countryChanged(uint16_t country) = 0;
    // Sends the place with its name as a location message.
    virtual void sendLocation(const std::string& name, MapPoint place) = 0;
};

}  // namespace korvel
