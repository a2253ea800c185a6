/*
 * Opens maps from a folder or a single file, runs one blocking route computation and turns its
 * outcome into text. ToolMaps::open has to succeed first, since the road search needs its
 * registry. An empty text means success throughout.
 */
#include "routing/ToolRoute.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "common/ToolFiles.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteFinder.h"

namespace korvel::tools {
namespace {

// How long a computation may take.
constexpr uint32_t kWaitMs = 120000;

std::string noRoadNear(const char* end) {
    return "no road within " + std::to_string(kRoadSnapMetres) + " m of the " + end;
}

std::string messageText(uint32_t id) {
    switch (id) {
        case RouteMessage::NotFound:
            return "the search found no route";
        case RouteMessage::PedestrianTooLong:
            return "a pedestrian route may be at most 100 km";
        case RouteMessage::TooClose:
            return "origin and destination are closer than 10 m";
        case RouteMessage::NoOrigin:
            return noRoadNear("origin");
        case RouteMessage::NoDestination:
            return noRoadNear("destination");
        case RouteMessage::Cancelled:
            return "the computation was cancelled";
        case RouteMessage::NotConnected:
            return "the maps of origin and destination are not connected";
        case RouteMessage::UnsafeDestination:
            return "the destination lies on an unsafe road";
        case RouteFinder::kTimedOut:
            return "the computation took too long";
        default:
            return "unknown failure";
    }
}

}  // namespace

// Success is judged by the number of maps in the registry, not by the calls that fill it.
bool ToolMaps::open(const std::string& source) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error code a missing path does not throw; it counts as no folder and is tried as a
    // map file.
    if (fs::is_directory(source, error)) {
        root_ = cardFolder(source);
        // The root folder is set before the scan, which works on the environment the registry was
        // built with.
        environment_.setRootFolder(root_);
        registry_.scanMaps();
    } else {
        root_.clear();
        registry_.openMapFile(source);
    }
    return registry_.count() > 0;
}

std::string computeToolRoute(RouteFinder& finder, const MapRegistry& registry, MapPoint from, MapPoint to) {
    // An end without a road is left unset: the finder names which one.
    const RoadPick origin = findNearestRoad(registry, from, kRoadSnapMetres);
    const RoadPick destination = findNearestRoad(registry, to, kRoadSnapMetres);
    if (origin.valid()) finder.setOrigin(origin);
    if (destination.valid()) finder.setDestinationRoad(destination);
    // Blocks for up to kWaitMs, two minutes; 0 means that the route is ready.
    const uint32_t message = finder.computeRouteAndWait(kWaitMs);
    if (message == 0) return {};
    // NotFound is the general case, so the finder's own explanation goes first when it has one.
    // Other messages have a fixed text.
    if (message == RouteMessage::NotFound && !finder.lastFailure().empty()) return finder.lastFailure();
    return messageText(message);
}

}  // namespace korvel::tools
