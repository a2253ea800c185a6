// The built-in picture of a guidance maneuver, shared by the maneuver sign of
// the map screen, the overlay panels and the road book rows.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

struct Shape;

// By the maneuver's icon name when it is one of the thirteen ("TurnLeft",
// "Arrival", "Start", ...), else by the kind, direction and flags of its
// maneuver word; leftRoundabout (the map drives on the left) picks the
// roundabout turning clockwise. Null for a maneuver without a picture.
const Shape* maneuverIcon(uint32_t maneuver, std::string_view name, bool leftRoundabout);

// The picture of an icon name; null for a name not in the table.
const Shape* maneuverIconNamed(std::string_view name);

}  // namespace korvel
