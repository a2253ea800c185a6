// Making a map the one that serves its countries: the registry's choice,
// the per-country choice remembered in the settings (the country key holds
// the map's product identifier, "MapISOCode" the ISO code of the last
// chosen map) and the map screen pointed at the map. The start-up applies
// the remembered choices again.
#pragma once

#include "geometry/MapPoint.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace korvel {

class MapFile;
class MapRegistry;
class MapSearchAttachment;

// What activating a map asks of the program around the registry.
class MapActivationHost {
public:
    virtual ~MapActivationHost() = default;

    virtual MapRegistry* registry() = 0;
    // The search engine that follows the chosen map; null when none.
    virtual MapSearchAttachment* searchAttachment() = 0;
    virtual bool mapScreenExists() = 0;
    // The map screen forgets the map it picked at its centre.
    virtual void forgetCentrePick() = 0;
    virtual void setActiveCountry(uint16_t country) = 0;
    // Centres the map screen at the scale, north up, and picks near the centre.
    virtual void setMapView(int32_t x, int32_t y, float scale) = 0;
    virtual void requestMapRedraw() = 0;
    virtual void rebuildMapAdjacency() = 0;
    // Closes every dialog down to the map screen, which checks its country
    // and repaints.
    virtual void returnToMap() = 0;
    // Screen updates held (true) and resumed with a repaint of the top (false).
    virtual void suspendUpdates(bool suspend) = 0;
    // Runs a job on a worker thread; false when it could not be started.
    virtual bool runJob(std::function<void(const std::atomic<bool>& abort)> job) = 0;
};

// The middle of the map's overview grid; unset (0x7FFFFFFF) without a grid.
MapPoint mapCentre(const MapFile& map);
// The scale a map is shown at when it is chosen.
inline constexpr float kMapDefaultScale = 16.0f;

// The map is open (its format is one this program reads) and not hidden.
bool mapUsable(const MapFile& map);

// Makes the map the chosen map of its countries and remembers it; with
// show, then shows it on the map screen. False when the registry refused.
bool activateMap(MapActivationHost& host, MapFile& map, bool show);
// Centres the map screen on the map and returns to it; nothing for a
// hidden map.
void showMapOnScreen(MapActivationHost& host, MapFile& map);
// At start-up: chooses every map that the settings name for its country.
void selectActiveMap(MapActivationHost& host);

}  // namespace korvel
