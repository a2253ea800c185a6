// A screen that takes a place chosen on another screen: the itinerary list
// takes it as a waypoint, a finder's opener as its destination.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class PlaceReceiver {
public:
    virtual ~PlaceReceiver() = default;
    virtual void addPlace(const std::string& name, int32_t x, int32_t y, int kind) = 0;
};

}  // namespace korvel
