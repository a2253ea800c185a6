/*
 * Computes the quickest route between two positions and returns it as a list of map points. The
 * maps of a card folder or a single map file go into a registry, both positions are snapped to
 * roads there, and a route finder searches between them while this call waits. Each failure sets a
 * reason and returns false.
 */
#include "RouteLine.h"

#include "core/config/AppEnvironment.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PointListGeometry.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteFinder.h"

#include <filesystem>

namespace korvel::tools {
namespace {

constexpr uint32_t kSnapMetres = 2000;
// Two minutes, the longest the caller is held up by a search.
constexpr uint32_t kWaitMs = 120000;

class QuickestRoute : public RouteFinderHost {
public:
    RouteOptions routeOptions() const override { return RouteOptions{false, true, false, false, false, false}; }
};

}  // namespace

bool computeRouteLine(const std::string& source, MapPoint from, MapPoint to, std::vector<MapPoint>& line,
                      std::string& reason) {
    line.clear();
    AppEnvironment environment;
    MapRegistry registry(environment);
    std::error_code error;
    // The error code overload does not throw: a path that cannot be examined counts as no folder
    // and is tried as a map file.
    if (std::filesystem::is_directory(source, error)) {
        const std::filesystem::path root = std::filesystem::is_directory(std::filesystem::path(source) / "Korvel")
                                               ? std::filesystem::path(source) / "Korvel"
                                               : std::filesystem::path(source);
        environment.setRootFolder(root.string());
        registry.scanMaps();
    } else {
        registry.openMapFile(source);
    }
    if (registry.count() == 0) {
        reason = "no usable map";
        return false;
    }
    // Declared before the finder, like the registry, so both outlast it.
    QuickestRoute host;
    RouteFinder finder(registry, host);
    const RoadPick origin = findNearestRoad(registry, from, kSnapMetres);
    const RoadPick destination = findNearestRoad(registry, to, kSnapMetres);
    if (!origin.valid() || !destination.valid()) {
        reason = "no road near an end of the route";
        return false;
    }
    finder.setOrigin(origin);
    finder.setDestinationRoad(destination);
    if (finder.computeRoute(false) != 0 || !finder.waitForWorker(kWaitMs)) {
        reason = "the route cannot be computed";
        return false;
    }
    // Called only after the wait has succeeded, and before the finished route is fetched.
    finder.onRouteComputed();
    const Route* route = finder.currentRoute();
    if (!route) {
        reason = "the search found no route";
        return false;
    }
    for (const RouteSegment* s = route->head(); s; s = s->next) appendSegmentGeometry(*s, line, nullptr, nullptr);
    if (line.size() < 2) {
        reason = "the route has no geometry";
        return false;
    }
    return true;
}

}  // namespace korvel::tools
