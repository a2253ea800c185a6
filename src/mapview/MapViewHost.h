// What the map view needs of the application and of the map screen that
// shows it: folders, settings, the application lock, route and GPS state and
// the map pane's switches. The program implements it over its map screen;
// tools give their own.
#pragma once

#include "geometry/MapPoint.h"
#include "navigation/motion/MatchRecord.h"
#include "platform/RecursiveLock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class MapViewHost {
public:
    virtual ~MapViewHost() = default;

    // The program's data folder (where "WRaster.zbi" lies) and maps folder.
    virtual std::string dataFolder() const = 0;
    virtual std::string mapsFolder() const = 0;
    // The raster layer's orientation hysteresis the settings give; none when
    // they give no number.
    virtual std::optional<int32_t> orientationHysteresis() const = 0;
    virtual std::string customEntry(int index) const = 0;
    // Tells the user that the program must be restarted.
    virtual void showRestartMessage(const std::string& text) = 0;
    // Held around the end of each frame and around every read of the front frame.
    virtual platform::RecursiveLock& applicationLock() = 0;
    // A new front frame, called on the drawing thread under the application
    // lock: the screen shows it now instead of at its next tick.
    virtual void frameReady() = 0;

    // Route and guidance.
    virtual bool routeIdle() const = 0;
    virtual bool reroutePending() const = 0;
    virtual uint32_t distanceToManeuver() const = 0;
    // Where the motion model placed the vehicle (none: not placed).
    virtual MatchRecord vehicle() const = 0;
    // Zone code (101..160 north, 201..260 south) of the first open map whose
    // bounds hold the point: 0 when none does, -1 when no map is open.
    virtual int mapZoneCode(int32_t /*x*/, int32_t /*y*/) const { return -1; }

    // The map pane.
    virtual bool hasMapScreen() const = 0;
    virtual bool viewBusy() const { return false; }
    virtual void setImageryMode(bool /*on*/) {}
    virtual void setWorldRasterMode(bool /*on*/) {}
    virtual bool forceWorldRaster() const { return false; }
    virtual uint32_t lastAnimationStepMs() const { return 0; }
};

}  // namespace korvel
