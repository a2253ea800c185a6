// What the map list and the map activation ask of the running program: its
// registry, its map screen and the map screen's drawing thread.
#pragma once

#include "screens/maps/MapInfoDialog.h"
#include "screens/maps/MapListDialog.h"

namespace korvel {

class AppEnvironment;
class AppUiThread;
class MapDialog;
class SearchHost;
struct MapsWing;
struct NavigationWing;
struct ScreensWing;

// The maps with their registry, the route finder that reads them, the map
// screen, the installed data's folders, the event queue and the search
// screens' host, which makes a country current.
struct MapListPorts {
    const MapsWing& maps;
    const NavigationWing& navigation;
    const ScreensWing& screens;
    const AppEnvironment& environment;
    AppUiThread& ui;
    SearchHost& search;
};

class AppMapListHost : public MapListHost, public MapInfoSource {
public:
    explicit AppMapListHost(const MapListPorts& ports) : ports_(ports) {}

    MapRegistry* registry() override;
    // The search screens' engine (none before the map screen made it).
    MapSearchAttachment* searchAttachment() override;
    bool mapScreenExists() override { return mapScreen() != nullptr; }
    void forgetCentrePick() override;
    // The country of an activated map becomes current, with the state last
    // chosen on it, as when the user picks it in the search screens.
    void setActiveCountry(uint16_t country) override;
    void setMapView(int32_t x, int32_t y, float scale) override;
    void requestMapRedraw() override;
    // The route finder takes up the maps now chosen (none before the boot
    // built it).
    void rebuildMapAdjacency() override;
    void returnToMap() override;
    void suspendUpdates(bool suspend) override;
    bool runJob(std::function<void(const std::atomic<bool>& abort)> job) override;
    UIDialog* createMapInfo(MapFile& map) override;
    // The demonstration starts: application event 20.
    void startDemo() override;

    std::optional<Map3DSectionInfo> objects3D(const std::string& mapPath) override;
    // From the country's alert database of the installed data.
    uint32_t cameraCount(uint16_t country) override;
    std::string cameraListDate(uint16_t country) override;

private:
    MapDialog* mapScreen() const;
    std::string alertDatabase(uint16_t country) const;

    MapListPorts ports_;
};

}  // namespace korvel
