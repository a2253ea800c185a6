// The post-processing of a found route: the metres and seconds of every
// segment (the first and last only as far as the route uses them), the
// values summed along the route, segment numbers and geometry boxes.
#pragma once

#include <atomic>

#include "navigation/routing/RouteRequest.h"

namespace korvel {

class Route;

// False when the cancel flag ended it; the route is then to be dropped.
bool analyzeRoute(Route& route, const RouteRequest& request, const std::atomic<bool>* cancel);
// Gives every maneuver group of the analysed route its turn-arrow geometry.
void attachTurnArrows(Route& route);

}  // namespace korvel
