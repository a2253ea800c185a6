// The itinerary being navigated, as the itinerary list changes it: its
// waypoints' favourites and reached marks, the current waypoint, the moves
// and marks the user confirmed, and its end. The program answers it over
// the route finder's itinerary.
#pragma once

#include <cstdint>

namespace korvel {

class RunningItinerary {
public:
    // States of the itinerary: 1 running, 3 running after a change.
    static constexpr int kRunning = 1;
    static constexpr int kChanged = 3;

    virtual ~RunningItinerary() = default;
    // The category whose waypoints it runs through.
    virtual int32_t categoryId() const = 0;
    virtual int waypointCount() const = 0;
    // The current waypoint, brought up to date from the map view first.
    virtual int32_t currentIndex() = 0;
    virtual int32_t favouriteId(int index) const = 0;
    virtual int state() const = 0;
    virtual void setState(int state) = 0;
    virtual void saveCurrent() = 0;
    virtual void swapWithPrevious(int index) = 0;
    virtual void moveDown(int index) = 0;
    virtual void setReached(int index, bool reached) = 0;
    virtual void setCurrent(int index) = 0;
    // Marks it changed and tells the map view.
    virtual void changed() = 0;
    // Forgets it and its saved waypoints.
    virtual void clear() = 0;
};

}  // namespace korvel
