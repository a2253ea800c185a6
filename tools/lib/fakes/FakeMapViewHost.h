// The MapViewHost of a program without maps, route, screens or services: every
// hook answers neutrally and does nothing. A test derives from it and
// overrides the hooks whose behaviour it stubs.
#pragma once

#include "mapview/MapViewHost.h"

namespace korvel::test {

class FakeMapViewHost : public MapViewHost {
public:
    std::string dataFolder() const override;
    std::string mapsFolder() const override;
    std::optional<int32_t> orientationHysteresis() const override;
    std::string customEntry(int index) const override;
    void showRestartMessage(const std::string& text) override;
    platform::RecursiveLock& applicationLock() override;
    void frameReady() override;
    bool routeIdle() const override;
    bool reroutePending() const override;
    uint32_t distanceToManeuver() const override;
    MatchRecord vehicle() const override;
    int mapZoneCode(int32_t x, int32_t y) const override;
    bool hasMapScreen() const override;
    bool viewBusy() const override;
    void setImageryMode(bool on) override;
    void setWorldRasterMode(bool on) override;
    bool forceWorldRaster() const override;
    uint32_t lastAnimationStepMs() const override;

private:
    platform::RecursiveLock lock_;
};

}  // namespace korvel::test
