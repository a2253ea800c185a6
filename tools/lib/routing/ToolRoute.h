// Routing as the tools do it: the maps of a card or of one map file, opened
// as the program opens them, both ends placed on their nearest roads and
// one computation of the route finder waited for.
#pragma once

#include <string>

#include "core/config/AppEnvironment.h"
#include "fakes/FakeRouteFinderHost.h"
#include "geometry/MapPoint.h"
#include "mapdata/MapRegistry.h"
#include "navigation/routing/RouteFinderHost.h"

namespace korvel {
class RouteFinder;
}  // namespace korvel

namespace korvel::tools {

// The maps a tool routes on.
class ToolMaps {
public:
    ToolMaps() : registry_(environment_) {}
    ToolMaps(const ToolMaps&) = delete;
    ToolMaps& operator=(const ToolMaps&) = delete;

    // A card folder (the card itself or its "Korvel" folder, which holds
    // "maps") or one map file. False when it holds no usable map.
    bool open(const std::string& source);
    MapRegistry& registry() { return registry_; }
    // The card's "Korvel" folder; empty for a map file.
    const std::string& rootFolder() const { return root_; }

private:
    AppEnvironment environment_;
    MapRegistry registry_;
    std::string root_;
};

// The program's side of the route finder for a tool: its route options and
// nothing else (no GPS, no screens).
class ToolRouteHost : public test::FakeRouteFinderHost {
public:
    explicit ToolRouteHost(const RouteOptions& options) : options_(options) {}
    RouteOptions routeOptions() const override { return options_; }

private:
    RouteOptions options_;
};

// Places the ends on the nearest roads of the finder's maps, computes the
// route and waits for it; the route is then the finder's current route.
// Empty on success, else why there is no route.
std::string computeToolRoute(RouteFinder& finder, const MapRegistry& registry, MapPoint from, MapPoint to);

}  // namespace korvel::tools
