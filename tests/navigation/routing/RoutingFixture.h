// Small routable maps written for the routing tests, the demo card's real
// map, a host that records what the route finder asks of the program, and
// an independent reference: a plain Dijkstra over the same graph and a check
// that a route is connected and legal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "fakes/FakeRouteFinderHost.h"
#include "mapdata/MapRegistry.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteFinderHost.h"
#include "navigation/routing/RouteGuidance.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/RouteRequest.h"
#include "navigation/routing/RoutingMaps.h"
#include "support/TempDir.h"

namespace korvel::test {

// Link tables of the written maps: length code c is 10 c metres, time code
// c is c seconds.
inline constexpr uint32_t kMetresPerLengthCode = 10;

struct TestRoad {
    uint32_t from = 0;
    uint32_t to = 0;
    uint8_t lengthCode = 10;  // 100 m
    uint8_t timeCode = 10;    // 10 s
    uint8_t level = 3;
    uint8_t roadClass = 3;
    // Access as listed at `from`: 1 from -> to only, 2 to -> from only, 3 both.
    uint8_t access = 3;
    uint8_t toll = 0;
    uint32_t kind = 0;
    uint32_t flags = 0;
    // Restriction codes of the link as listed at `from` and at `to`.
    std::vector<uint32_t> restrictionsAtFrom;
    std::vector<uint32_t> restrictionsAtTo;
    // Points between the two nodes, in the order from `from` to `to`.
    std::vector<MapPoint> inner;
    // Roads of one name share a street record; empty: unnamed.
    std::string name;
    // The lane blocks (offsets in the map's lane section) of the link as
    // listed at `from` and at `to`; 0 none.
    uint32_t lanesAtFrom = 0;
    uint32_t lanesAtTo = 0;
};

// Nodes at grid positions (world units around a point in Liechtenstein)
// and straight roads between them.
class TestMap {
public:
    static constexpr int32_t kBaseX = 5700000;
    static constexpr int32_t kBaseY = 28290000;
    static constexpr int32_t kSpacing = 600;

    uint32_t addNode(int column, int row);
    uint32_t addRoad(const TestRoad& road);
    // The node continues in the map of `mapCode` (a twin node there).
    void setTwin(uint32_t node, uint8_t mapCode) { twins_.at(node) = mapCode; }
    // The transit table: ascending nodes and a value per pair, row by row.
    void setTransit(std::vector<uint32_t> nodes, std::vector<uint32_t> values) {
        transitNodes_ = std::move(nodes);
        transitValues_ = std::move(values);
    }
    MapPoint position(uint32_t node) const { return nodes_[node]; }
    // Writes the map to `path`; false with a test failure on error.
    bool write(const std::string& path, std::vector<uint16_t> countries = {7},
               std::vector<uint16_t> neighbours = {}) const;
    // Drive on the left (a map header flag).
    bool leftHandTraffic = false;
    // The lane section's body; written when not empty.
    std::vector<uint8_t> laneSection;

    // The index of a road at a node, as the map lists the node's links.
    int linkIndex(uint32_t node, uint32_t road) const;

private:
    std::vector<MapPoint> nodes_;
    std::vector<uint8_t> twins_;
    std::vector<TestRoad> roads_;
    std::vector<uint32_t> transitNodes_;
    std::vector<uint32_t> transitValues_;
};

// Appends to `route` the segment that drives `road` of a written map from
// node `from` to node `to`, with the link as `to` lists it (the map's entry
// in the registry); null when the graph does not give the node.
RouteSegment* appendRoadSegment(Route& route, const MapEntry& entry, const TestMap& map, uint32_t from, uint32_t to,
                                uint32_t road);

// A registry over a temporary map folder.
class TestMaps {
public:
    TestMaps();
    std::string mapPath(const std::string& name) const { return dir_.file("maps/" + name); }
    // Scans the folder afresh; answers the map count.
    int scan();
    MapRegistry& registry() { return registry_; }
    const MapEntry* entry(int i) const { return registry_.entry(i); }

private:
    ScopedPageCache pageCache_;
    TempDir dir_;
    AppEnvironment environment_;
    MapRegistry registry_{environment_};
};

// The demo card the build lays out (the converted Liechtenstein extract).
std::string demoCardFolder();

// A pick at a routing node on one of its links (the first by default).
RoadPick pickAtNode(const MapEntry& entry, uint32_t node, int link = 0);
// A pick at a position (nearest road within 2 km).
RoadPick pickAt(const MapRegistry& registry, double lat, double lon);
// A search's end at a pick, and a request between two picks (time costs).
SearchEndpoint endpointOf(const RoadPick& pick);
RouteRequest requestBetween(const RoadPick& from, const RoadPick& to);

// The cost model of the reference: plain link seconds (time) or metres.
enum class Metric { Time, Distance };

// Problems of a route (empty when it is connected, never uses a link against
// its access bits, never makes a forbidden single turn). Two segments of two
// maps connect where their nodes lie at one position.
std::string routeProblems(const Route& route, bool pedestrian);
// Sum of the plain link costs of the segments from `first` up to and
// excluding `end`.
double pathCost(const RouteSegment* first, const RouteSegment* end, Metric metric);
// Cheapest cost from `from` (arriving over the link with index `arriving`,
// -1 none) to node `to`, entering the link of index `exitIndex` at `to`
// last (-1: any arrival); < 0 when unreachable.
double referenceCost(const MapEntry& entry, uint32_t from, int arriving, uint32_t to, int exitIndex, Metric metric,
                     bool pedestrian);

// Records what the route finder asks of the program.
class RecordingHost : public test::FakeRouteFinderHost {
public:
    RouteOptions routeOptions() const override { return options; }
    bool promptUnsafeRoads() const override { return promptUnsafe; }
    bool metricUnits() const override { return distanceUnits == "kph"; }
    PositionSample fix() const override { return fixInfo; }
    RoadPick motionRoadPosition() const override { return motion; }

    RouteOptions options;
    bool promptUnsafe = false;
    std::string distanceUnits = "kph";
    PositionSample fixInfo;
    RoadPick motion;
};

// Records what the route finder asks the application to say, show and take
// up: a computation's outcome as (followed, message id) and the silencings.
class RecordedAnswers : public RouteListener {
public:
    RecordedAnswers()
        : RouteListener(RouteEvent::Speak | RouteEvent::ShowMessage | RouteEvent::ShowRouteOverview |
                        RouteEvent::FollowMap | RouteEvent::RouteResult | RouteEvent::StopSound) {}
    void onRouteEvent(const RouteEventRecord& record) override {
        const uint32_t event = record.event;
        if (event == RouteEvent::Speak) spoken.push_back(record.voiceItem);
        if (event == RouteEvent::ShowMessage) messages.push_back(record.messageId);
        if (event == RouteEvent::ShowRouteOverview) overviews.push_back(record.overview);
        if (event == RouteEvent::FollowMap) follows.push_back(record.flag);
        if (event == RouteEvent::RouteResult) results.emplace_back(record.messageId == 0, record.messageId);
        if (event == RouteEvent::StopSound) ++soundStops;
    }

    std::vector<std::string> spoken;
    std::vector<uint32_t> messages;
    std::vector<MapRect> overviews;
    std::vector<bool> follows;
    std::vector<std::pair<bool, uint32_t>> results;
    int soundStops = 0;
};

// Guidance that follows nothing: the test sets the segment under the
// vehicle and the state flags, and reads what the route finder asked.
class FakeGuidance : public RouteGuidance {
public:
    void startGuidance(const Route&) override { ++starts; }
    void simulateRoute(const Route&) override { ++simulations; }
    void startSimulation() override {}
    void stopGuidance() override {
        ++stops;
        flags = 0;
    }
    void startDirectGuidance(MapPoint, MapPoint) override { ++directStarts; }
    void simulateDirect(MapPoint, MapPoint) override { ++directSimulations; }
    void refreshGuidanceInfo() override {}
    MapPoint directDestination() const override { return {}; }
    void update(uint32_t) override {}
    uint8_t stateFlags() const override { return flags; }
    uint8_t savedStateFlags() const override { return saved; }
    void setSavedStateFlags(uint8_t f) override { saved = f; }
    const RouteSegment* currentSegment() const override { return segment; }
    const RouteSegment* maneuverSegment() const override { return nullptr; }
    bool pairWith(RouteFinder*) override { return true; }
    bool takeArrival() override { return false; }
    MapPoint position() const override { return {}; }
    std::shared_ptr<const VehicleOnRoute> vehicleOnRoute() const override {
        return std::make_shared<const VehicleOnRoute>(VehicleOnRoute{flags, segment, nullptr});
    }

    const RouteSegment* segment = nullptr;
    uint8_t flags = 0;
    uint8_t saved = 0;
    int starts = 0;
    int simulations = 0;
    int directStarts = 0;
    int directSimulations = 0;
    int stops = 0;
};

// Records the events its mask selects.
class RecordingListener : public RouteListener {
public:
    explicit RecordingListener(uint32_t mask) : RouteListener(mask) {}
    void onRouteEvent(const RouteEventRecord& record) override { events.push_back(record.event); }
    std::vector<uint32_t> events;
};

}  // namespace korvel::test
