// Orientation of the raster imagery view: north, east, south or west up, chosen
// from the heading in 90-degree sectors with hysteresis, or set by the user.
#pragma once

#include <cstdint>

namespace korvel {

struct MapOrientation {
    // Modes: 0 north, 1 east, 2 south, 3 west, 4 absolute north, 5 shown as 'O'.
    int32_t mode = 0;
    int32_t hysteresis = 5;
    // The sector held by the automatic choice; both 0 when none is held.
    int32_t sectorLow = 0;
    int32_t sectorHigh = 0;
    // The angle in degrees by which the view is turned.
    int32_t rotation = 0;
    // Added to the heading before a sector is chosen, taken off the rotation.
    int32_t baseAngle = 0;
    char letter = 'N';

    // Keeps the held sector while the heading stays inside it, otherwise
    // chooses the sector of the heading with bounds widened by the hysteresis.
    void updateFromHeading(int32_t heading);
    // Sets the mode with its letter and rotation, drops the held sector and
    // answers the rotation. Unknown modes keep the letter and rotation.
    int32_t setMode(int32_t newMode);
};

}  // namespace korvel
