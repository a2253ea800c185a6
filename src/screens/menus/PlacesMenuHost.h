// What the menus and the map screen ask of the user's own places: Home and
// a new favourite.
#pragma once

#include "ui/Rect.h"

namespace korvel {

class PlacesMenuHost {
public:
    virtual ~PlacesMenuHost() = default;

    // Opens the favourite editor for a new favourite at the position, named
    // after the nearest road or the date.
    virtual void saveFavouriteAt(UIPoint position) = 0;
    virtual void navigateHome() = 0;
    // Stores Home and flushes the settings.
    virtual void setHome(UIPoint position) = 0;
};

}  // namespace korvel
