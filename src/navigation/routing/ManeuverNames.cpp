/*
 * Unpacks a packed turn word into a TurnCode and picks a name from its kind, direction, count and
 * flags. maneuverName builds the full instruction, passing turns on to turnName, where the phrase
 * decides between numbered, sharp, slight and plain forms. maneuverSideName ignores the phrase and
 * gives only the class. No state is kept between calls.
 */
#include "navigation/routing/ManeuverNames.h"

#include "navigation/routing/TurnCode.h"

namespace korvel {

namespace {

std::string turnName(const TurnCode& code, const ManeuverPhrase& phrase) {
    const std::string side = code.direction == ManeuverDirection::Right ? "right" : "left";
    if (code.direction == ManeuverDirection::Straight) return "go_straight_ahead";
    // A turn with any flag set skips numbering. After "then" even a count of 1 is numbered, so a
    // left turn gives "turn_1_left", unless a distance goes with it.
    if (code.flags == 0 && (code.count >= 2 || phrase.isThen)) {
        // Recorded voices have numbered turn items up to the third only.
        if (phrase.hasDistance || (!phrase.textToSpeech && code.count > 3)) return "turn_" + side;
        return "turn_" + std::to_string(code.count) + "_" + side;
    }
    // Sharp is tested before Slight, so it wins if both bits are set; maneuverSideName tests them
    // the other way round.
    if (code.flags & ManeuverFlags::Sharp) return "sharp_" + side;
    if (code.flags & ManeuverFlags::Slight) {
        if (!(code.flags & ManeuverFlags::SayKeep) && phrase.textToSpeech) return "bear_" + side;
        return "keep_" + side;
    }
    if (phrase.distance >= 51 && phrase.now && phrase.textToSpeech) return "turn_next_" + side;
    return "turn_" + side;
}

}  // namespace

std::string maneuverName(uint32_t turnCode, const ManeuverPhrase& phrase) {
    const TurnCode code = TurnCode::unpack(turnCode);
    switch (code.kind) {
        case ManeuverKind::Turn:
            return turnName(code, phrase);
        case ManeuverKind::PassThrough:
            if (code.direction == ManeuverDirection::Roundabout) return "cross_roundabout";
            if (code.direction == ManeuverDirection::Ferry) return "take_ferryboat";
            return {};
        case ManeuverKind::Exit:
            // A first exit after "then" falls through to "take_1_exit".
            if (code.count == 1 && !phrase.isThen) return "take_next_exit";
            return "take_" + std::to_string(code.count) + "_exit";
        case ManeuverKind::UTurn:
            return (code.flags & ManeuverFlags::TurnAround) ? "turn_around" : "uturn_ahead";
        case ManeuverKind::Destination:
            return phrase.waypoint ? "reach_waypoint" : "reach_destination";
        default:
            return {};
    }
}

// The result points to a string literal, so the caller must not free it. "take_%d_exit" is
// returned with its placeholder unfilled.
const char* maneuverSideName(uint32_t turnCode) {
    const TurnCode code = TurnCode::unpack(turnCode);
    switch (code.kind) {
        case ManeuverKind::Turn:
            if (code.flags & ManeuverFlags::Slight) return "keep";
            return (code.flags & ManeuverFlags::Sharp) ? "sharp" : "turn";
        case ManeuverKind::PassThrough:
            return code.direction == ManeuverDirection::Roundabout ? "cross_roundabout" : nullptr;
        case ManeuverKind::Exit:
            return code.direction == ManeuverDirection::Roundabout ? "take_%d_exit" : nullptr;
        case ManeuverKind::UTurn:
            return "uturn_ahead";
        case ManeuverKind::Destination:
            return "reach_destination";
        default:
            return nullptr;
    }
}

}  // namespace korvel
