// Junctions drawn as text (nodes are letters on a grid of 111 m cells, north
// up), written as real maps, and routes through them analysed as the route
// finder does it: the fixture of the guidance scenarios.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../routing/RoutingFixture.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/RoadForms.h"
#include "mapdata/RoadGraphSection.h"
#include "navigation/routing/ManeuverNames.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteAnalysis.h"
#include "navigation/routing/TurnCode.h"

namespace korvel::test {

constexpr uint32_t kRoundabout = RoadForm::Roundabout;
constexpr uint32_t kLinkRoad = RoadForm::LinkRoad;
constexpr uint32_t kMotorwayForm = RoadForm::Motorway;

// A way through the letters in order; one road per pair of neighbours.
struct Way {
    Way(std::string n, std::string street = "", uint32_t form = 0, bool oneWay = false, uint8_t roadLevel = 3)
        : nodes(std::move(n)), name(std::move(street)), kind(form), oneway(oneWay), level(roadLevel) {}
    std::string nodes;
    std::string name;
    uint32_t kind;
    bool oneway;
    uint8_t level;
};

class Scenario {
public:
    Scenario(const std::string& drawing, const std::vector<Way>& ways, bool leftHand = false) {
        std::istringstream lines(drawing);
        std::string line;
        for (int row = 0; std::getline(lines, line); ++row) {
            for (size_t column = 0; column < line.size(); ++column) {
                if (std::isalpha(static_cast<unsigned char>(line[column])))
                    nodes_[line[column]] = map_.addNode(static_cast<int>(column), -row);
            }
        }
        for (const Way& way : ways) {
            for (size_t i = 0; i + 1 < way.nodes.size(); ++i) {
                TestRoad road;
                road.from = nodes_.at(way.nodes[i]);
                road.to = nodes_.at(way.nodes[i + 1]);
                road.kind = way.kind;
                road.access = way.oneway ? 1 : 3;
                road.level = way.level;
                road.name = way.name;
                road.timeCode = timeCodeFor(road.from, road.to);
                roads_.push_back({road.from, road.to});
                map_.addRoad(road);
            }
        }
        map_.leftHandTraffic = leftHand;
        EXPECT_TRUE(map_.write(maps_.mapPath("scenario.map")));
        EXPECT_EQ(maps_.scan(), 1);
    }

    // Every road is driven at this speed.
    static constexpr double kSpeedMs = 13.9;

    const MapEntry& entry() const { return *maps_.entry(0); }
    MapRegistry& registry() { return maps_.registry(); }
    uint32_t node(char letter) const { return nodes_.at(letter); }
    MapPoint at(char letter) const { return map_.position(nodes_.at(letter)); }

    // The route along the letters, analysed as the route finder does it.
    std::unique_ptr<Route> route(const std::string& path) {
        auto route = std::make_unique<Route>();
        const MapEntry& entry = *maps_.entry(0);
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const uint32_t from = nodes_.at(path[i]), to = nodes_.at(path[i + 1]);
            uint32_t road = 0;
            while (road < roads_.size() &&
                   !(roads_[road] == std::pair{from, to} || roads_[road] == std::pair{to, from}))
                ++road;
            EXPECT_LT(road, roads_.size()) << "no road " << path[i] << path[i + 1];
            EXPECT_NE(appendRoadSegment(*route, entry, map_, from, to, road), nullptr);
        }
        // The route runs from node to node, over whole roads.
        RouteRequest request;
        request.origin.startNode = static_cast<int32_t>(nodes_.at(path.front()));
        request.destination.startNode = static_cast<int32_t>(nodes_.at(path.back()));
        EXPECT_TRUE(analyzeRoute(*route, request, nullptr));
        return route;
    }

    // "B turn_left" for every segment that ends its step (the destination
    // step excluded), with the letter of the node it ends at.
    std::vector<std::string> maneuvers(const std::string& path) {
        auto r = route(path);
        std::vector<std::string> out;
        size_t i = 1;
        for (const RouteSegment* s = r->head(); s; s = s->next, ++i) {
            const TurnCode code = TurnCode::unpack(s->maneuver);
            if (code.kind == ManeuverKind::Destination || s->distanceToManeuver != s->lengthMetres) continue;
            out.push_back(std::string(1, path[i]) + " " + maneuverName(s->maneuver, ManeuverPhrase{}));
        }
        return out;
    }

private:
    uint8_t timeCodeFor(uint32_t from, uint32_t to) const {
        const MapPoint a = map_.position(from), b = map_.position(to);
        const double seconds = geoDistance(a.x, a.y, b.x, b.y) * 1000.0 / kSpeedMs;
        return static_cast<uint8_t>(std::clamp(std::lround(seconds), 1L, 255L));
    }

    TestMaps maps_;
    TestMap map_;
    std::map<char, uint32_t> nodes_;
    std::vector<std::pair<uint32_t, uint32_t>> roads_;
};

}  // namespace korvel::test
