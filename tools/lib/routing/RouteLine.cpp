/*
 * Keeps maps, host and finder together for as long as a route is used, and flattens the current
 * route into points.
 */
#include "routing/RouteLine.h"

#include "mapdata/PointListGeometry.h"
#include "navigation/routing/RouteFinder.h"

namespace korvel::tools {

CardRoute::CardRoute() : host_(RouteOptions{.mode = RouteMode::Fastest}) {}

// Defined here because the header only declares RouteFinder, and unique_ptr needs the full type to
// delete it.
CardRoute::~CardRoute() = default;

std::string CardRoute::compute(const std::string& source, MapPoint from, MapPoint to) {
    if (!finder_) {
        // Maps are opened until that succeeds once; after that, later calls reuse them and the
        // finder and no longer look at source.
        if (!maps_.open(source)) return "no usable map";
        finder_ = std::make_unique<RouteFinder>(maps_.registry(), host_);
    }
    return computeToolRoute(*finder_, maps_.registry(), from, to);
}

std::vector<MapPoint> CardRoute::line() const {
    std::vector<MapPoint> points;
    if (!finder_ || !finder_->currentRoute()) return points;
    for (const RouteSegment* s = finder_->currentRoute()->head(); s; s = s->next)
        appendSegmentGeometry(*s, points, nullptr, nullptr);
    return points;
}

bool computeRouteLine(const std::string& source, MapPoint from, MapPoint to, std::vector<MapPoint>& line,
                      std::string& reason) {
    CardRoute route;
    reason = route.compute(source, from, to);
    // Copied out before route and its maps go away, and also on failure, so the caller's old
    // points are always replaced.
    line = route.line();
    if (!reason.empty()) return false;
    if (line.size() < 2) {
        reason = "the route has no geometry";
        return false;
    }
    return true;
}

}  // namespace korvel::tools
