// The route between two places as the route finder computes it on the maps
// of a card or a map file: kept with its maps and finder, so that a map
// view can draw it as the program does, or taken as one polyline.
#pragma once

#include "geometry/MapPoint.h"
#include "routing/ToolRoute.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {
class RouteFinder;
}  // namespace korvel

namespace korvel::tools {

class CardRoute {
public:
    CardRoute();
    ~CardRoute();
    CardRoute(const CardRoute&) = delete;
    CardRoute& operator=(const CardRoute&) = delete;

    // Opens the maps and computes the route (quickest): empty on success,
    // else why there is no route. The route is the finder's current route.
    std::string compute(const std::string& source, MapPoint from, MapPoint to);
    // Null before compute opened the maps.
    RouteFinder* finder() { return finder_.get(); }
    MapRegistry& registry() { return maps_.registry(); }
    // The route's geometry in travel order (empty without a route).
    std::vector<MapPoint> line() const;

private:
    ToolMaps maps_;
    ToolRouteHost host_;
    std::unique_ptr<RouteFinder> finder_;
};

// False with the reason when there is no route.
bool computeRouteLine(const std::string& source, MapPoint from, MapPoint to, std::vector<MapPoint>& line,
                      std::string& reason);

}  // namespace korvel::tools
