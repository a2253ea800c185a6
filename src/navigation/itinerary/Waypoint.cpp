/*
 * Builds a stop from a picked road; its position is the query point itself.
 */
#include "navigation/itinerary/Waypoint.h"

namespace korvel {

Waypoint Waypoint::fromPick(const RoadPick& pick, std::string name) {
    Waypoint w;
    w.setFromPick(pick.hit, pick.entry, std::move(name));
    w.position = pick.hit.query;
    return w;
}

}  // namespace korvel
