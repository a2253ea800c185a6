// The instruction names of a maneuver word, as the voice items and the
// maneuver icons know them ("turn_left", "take_2_exit", ...).
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

struct ManeuverPhrase {
    // Metres to the maneuver.
    uint32_t distance = 0;
    // The instruction is given for the maneuver right ahead.
    bool now = false;
    // A text-to-speech voice speaks it (else recorded items).
    bool textToSpeech = false;
    // It follows another instruction ("... then turn left").
    bool isThen = false;
    // A distance phrase goes with it.
    bool hasDistance = false;
    // The route ends at a waypoint of an itinerary with stops still after
    // it: its end is a waypoint, not the destination.
    bool waypoint = false;
};

// The name of the instruction ("reach_waypoint" for the end of a route to
// an itinerary's waypoint); empty for maneuvers nothing is said about.
std::string maneuverName(uint32_t turnCode, const ManeuverPhrase& phrase);

// The instruction class ("turn", "keep", "sharp", "cross_roundabout",
// "take_%d_exit", "uturn_ahead", "reach_destination"), or null.
const char* maneuverSideName(uint32_t turnCode);

}  // namespace korvel
