#include "routing/RouteLine.h"

#include "mapdata/PointListGeometry.h"
#include "navigation/routing/RouteFinder.h"
#include "routing/ToolRoute.h"

namespace korvel::tools {

bool computeRouteLine(const std::string& source, MapPoint from, MapPoint to, std::vector<MapPoint>& line,
                      std::string& reason) {
    line.clear();
    ToolMaps maps;
    if (!maps.open(source)) {
        reason = "no usable map";
        return false;
    }
    ToolRouteHost host(RouteOptions{.fastest = true, .shortest = false});
    RouteFinder finder(maps.registry(), host);
    reason = computeToolRoute(finder, maps.registry(), from, to);
    if (!reason.empty()) return false;
    for (const RouteSegment* s = finder.currentRoute()->head(); s; s = s->next)
        appendSegmentGeometry(*s, line, nullptr, nullptr);
    if (line.size() < 2) {
        reason = "the route has no geometry";
        return false;
    }
    return true;
}

}  // namespace korvel::tools
