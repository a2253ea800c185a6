// One reported traffic event on a road link, as the traffic feed delivers
// it, with the travel cost the search uses for that link while it lasts.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/MapPoint.h"

namespace korvel {

struct TrafficEvent {
    // As delivered by the feed; nothing here reads it.
    uint32_t kind = 0;
    MapPoint position;
    // 0-3 slow to very slow, 4 closed.
    uint32_t severity = 0;
    float cost = 0;
    std::string title;
    std::string description;
    // Seconds on the database clock.
    uint32_t startTime = 0;
    uint32_t endTime = 0;
};

}  // namespace korvel
