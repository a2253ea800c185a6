// What the navigation menus ask of the itinerary: its state and name,
// resuming it and stopping it.
#pragma once

#include <string>

namespace korvel {

class ItineraryMenuHost {
public:
    virtual ~ItineraryMenuHost() = default;

    // The route finder's itinerary state (0 idle, 1 saved, 2 navigated,
    // 3 empty; -1 without a route finder) and the itinerary's name.
    virtual int itineraryState() = 0;
    virtual std::string itineraryName() = 0;
    // The answer to resuming the itinerary (Yes lists its points).
    virtual void onResumeItineraryAnswer(int result) = 0;
    virtual void stopItinerary() = 0;
};

}  // namespace korvel
