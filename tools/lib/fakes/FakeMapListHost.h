// The MapListHost of a program without maps or map screen: no registry,
// no search, nothing to show or redraw, no worker and no information
// screen. A test derives from it and overrides the hooks whose behaviour it
// stubs.
#pragma once

#include "screens/maps/MapListDialog.h"

namespace korvel::test {

class FakeMapListHost : public MapListHost {
public:
    MapRegistry* registry() override;
    MapSearchAttachment* searchAttachment() override;
    bool mapScreenExists() override;
    void forgetCentrePick() override;
    void setActiveCountry(uint16_t country) override;
    void setMapView(int32_t x, int32_t y, float scale) override;
    void requestMapRedraw() override;
    void rebuildMapAdjacency() override;
    void returnToMap() override;
    void suspendUpdates(bool suspend) override;
    bool runJob(std::function<void(const std::atomic<bool>& abort)> job) override;
    UIDialog* createMapInfo(MapFile& map) override;
    void startDemo() override;
};

}  // namespace korvel::test
