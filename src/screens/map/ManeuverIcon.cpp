/*
 * Finds the built-in picture for a maneuver, or null when there is none to show. A known icon name
 * decides first. Otherwise the packed maneuver word is unpacked, its kind selects the family of
 * shapes and its direction the side. The results are pointers to shapes of the built-in set, so
 * two maneuvers with the same picture can be told by comparing pointers.
 */
#include "screens/map/ManeuverIcon.h"

#include "navigation/routing/TurnCode.h"
#include "ui/elements/BuiltinShapes.h"

#include <utility>

namespace korvel {

namespace {

constexpr std::pair<std::string_view, BuiltinShape> kNamedIcons[] = {
    {"LeftBifurcation", BuiltinShape::ManeuverForkLeft},
    {"RightBifurcation", BuiltinShape::ManeuverForkRight},
    {"TurnLeft", BuiltinShape::ManeuverLeft},
    {"TurnRight", BuiltinShape::ManeuverRight},
    {"UTurnLeft", BuiltinShape::ManeuverUTurn},
    {"UTurnRight", BuiltinShape::ManeuverUTurnRight},
    {"SharpLeft", BuiltinShape::ManeuverSharpLeft},
    {"SharpRight", BuiltinShape::ManeuverSharpRight},
    {"RoundAboutLeft", BuiltinShape::ManeuverRoundaboutLeft},
    {"RoundAboutRight", BuiltinShape::ManeuverRoundabout},
    {"GoForward", BuiltinShape::ManeuverAhead},
    {"Arrival", BuiltinShape::ManeuverDestination},
    {"Start", BuiltinShape::ManeuverStart},
};

// Any direction other than Right or Left, such as Straight or Roundabout, yields the caller's
// fallback, which may be null.
const Shape* sided(uint8_t direction, BuiltinShape right, BuiltinShape left, const Shape* otherwise) {
    if (direction == ManeuverDirection::Right) return &builtinShape(right);
    if (direction == ManeuverDirection::Left) return &builtinShape(left);
    return otherwise;
}

// Slight is tested before Sharp, so a word carrying both flags gets the fork. A turn whose
// direction is Roundabout has no picture on any of the three paths.
const Shape* turnIcon(const TurnCode& turn) {
    const Shape* ahead = &builtinShape(BuiltinShape::ManeuverAhead);
    // A fork (keep or bear) before a sharp turn; ahead only for those two.
    if (turn.flags & ManeuverFlags::Slight) {
        return sided(turn.direction, BuiltinShape::ManeuverForkRight, BuiltinShape::ManeuverForkLeft,
                     turn.direction == ManeuverDirection::Straight ? ahead : nullptr);
    }
    if (turn.flags & ManeuverFlags::Sharp) {
        return sided(turn.direction, BuiltinShape::ManeuverSharpRight, BuiltinShape::ManeuverSharpLeft, nullptr);
    }
    return sided(turn.direction, BuiltinShape::ManeuverRight, BuiltinShape::ManeuverLeft,
                 turn.direction == ManeuverDirection::Straight ? ahead : nullptr);
}

}  // namespace

const Shape* maneuverIconNamed(std::string_view name) {
    for (const auto& [iconName, shape] : kNamedIcons) {
        if (iconName == name) return &builtinShape(shape);
    }
    return nullptr;
}

const Shape* maneuverIcon(uint32_t maneuver, std::string_view name, bool leftRoundabout) {
    // A name missing from the table is no error: the choice falls through to the word, as it does
    // for an empty name.
    if (const Shape* named = name.empty() ? nullptr : maneuverIconNamed(name)) return named;
    const TurnCode turn = TurnCode::unpack(maneuver);
    const Shape* roundabout =
        &builtinShape(leftRoundabout ? BuiltinShape::ManeuverRoundaboutLeft : BuiltinShape::ManeuverRoundabout);
    switch (turn.kind) {
        case ManeuverKind::Turn:
            return turnIcon(turn);
        case ManeuverKind::PassThrough:
            return turn.direction == ManeuverDirection::Roundabout ? roundabout : nullptr;
        case ManeuverKind::Exit:
            // An exit to the right gives ManeuverExitRight, an exit in the Roundabout direction
            // the same picture as passing through one, and a straight exit null.
            return turn.direction == ManeuverDirection::Roundabout
                       ? roundabout
                       : sided(turn.direction, BuiltinShape::ManeuverExitRight, BuiltinShape::ManeuverExitLeft,
                               nullptr);
        case ManeuverKind::UTurn:
            // The shape without a side in its name is the one for left, matching "UTurnLeft" in
            // the table.
            return sided(turn.direction, BuiltinShape::ManeuverUTurnRight, BuiltinShape::ManeuverUTurn, nullptr);
        case ManeuverKind::Destination:
            return &builtinShape(BuiltinShape::ManeuverDestination);
        default:
            return nullptr;
    }
}

}  // namespace korvel
