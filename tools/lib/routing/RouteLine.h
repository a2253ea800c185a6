// The route between two places as the route finder computes it on the maps
// of a card or a map file, as one polyline in travel order.
#pragma once

#include "geometry/MapPoint.h"

#include <string>
#include <vector>

namespace korvel::tools {

// False with the reason when there is no route.
bool computeRouteLine(const std::string& source, MapPoint from, MapPoint to, std::vector<MapPoint>& line,
                      std::string& reason);

}  // namespace korvel::tools
