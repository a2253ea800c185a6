// The lanes recommended before a maneuver, worked out from small maps whose
// lane section carries lane connection sets along the drawn roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../routing/RoutingFixture.h"
#include "map/SectionWriters.h"
#include "mapdata/MapEntry.h"
#include "navigation/guidance/GuidanceDisplay.h"
#include "navigation/guidance/JunctionLanes.h"
#include "navigation/guidance/ManeuverEvent.h"
#include "navigation/guidance/RouteGuidanceListener.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/routing/TurnCode.h"

namespace korvel::test {
namespace {

using namespace LaneArrowBit;

// What the listener left for the map screen's lane pane: one letter a lane,
// R where recommended (empty without lanes).
std::string recommendedIn(const GuidanceDisplay& display) {
    std::string letters;
    if (display.laneGuidance != nullptr) {
        for (const auto& lane : display.laneGuidance->lanes) letters += lane.recommended ? 'R' : '-';
    }
    return letters;
}

//     G   C   H
// A   B   D   E
//         F
// The route comes from A; D is the junction of the first maneuver, C of
// the one after it.
const char* const kJunctions =
    "    G   C   H\n"
    "A   B   D   E\n"
    "        F\n";

// A lane set along the route: the letters of the path (the road entered on
// and those taken after it) and the lane pairs.
struct LanePath {
    std::string letters;
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
};

// One road's lanes at the end the route reaches: its lane records (their
// arrows) and its lane sets; `damaged` points the road past the section.
struct RoadLanes {
    std::string road;  // two letters in travel direction
    std::vector<uint32_t> laneArrows;
    std::vector<LanePath> sets;
    bool junction = false;
    bool damaged = false;
};

class LaneMap {
public:
    explicit LaneMap(const std::vector<RoadLanes>& lanes) {
        std::istringstream lines(kJunctions);
        std::string line;
        for (int row = 0; std::getline(lines, line); ++row)
            for (size_t column = 0; column < line.size(); ++column)
                if (std::isalpha(static_cast<unsigned char>(line[column])))
                    nodes_[line[column]] = map_.addNode(static_cast<int>(column), -row);
        for (const char* pair : {"AB", "BD", "DE", "DF", "DC", "GC", "CH"}) roads_.push_back({pair[0], pair[1]});
        std::vector<TestRoad> roads;
        for (const auto& [a, b] : roads_) {
            TestRoad road;
            road.from = nodes_.at(a);
            road.to = nodes_.at(b);
            roads.push_back(road);
            // The lane paths need the link indices before the roads with
            // their lanes go into the map.
            layout_.addRoad(road);
        }
        mapwriter::LaneSectionWriter section;
        for (const RoadLanes& l : lanes) {
            const size_t road = roadIndex(l.road[0], l.road[1]);
            TestRoad& r = roads[road];
            const bool atTo = nodes_.at(l.road[1]) == r.to;
            uint32_t block = 0;
            if (l.damaged) {
                block = 1000;  // beyond the section's end
            } else if (!l.sets.empty()) {
                std::vector<LaneSet> sets;
                for (const LanePath& p : l.sets) sets.push_back(LaneSet{pathOf(p.letters), p.pairs});
                std::vector<LaneRecord> records;
                for (uint32_t arrows : l.laneArrows) records.push_back({static_cast<uint16_t>(arrows), 0, 0, 0, 0});
                block = section.addBlock(sets, records);
            }
            (atTo ? r.lanesAtTo : r.lanesAtFrom) = block;
            if (l.junction) r.flags |= 0x80;
        }
        for (const TestRoad& r : roads) map_.addRoad(r);
        map_.laneSection = section.build();
        EXPECT_TRUE(map_.write(maps_.mapPath("lanes.map")));
        EXPECT_EQ(maps_.scan(), 1);
    }

    // The route along the letters, every segment carrying `maneuver`.
    std::unique_ptr<Route> route(const std::string& letters, uint32_t maneuver) {
        auto route = std::make_unique<Route>();
        const MapEntry& entry = *maps_.entry(0);
        for (size_t i = 0; i + 1 < letters.size(); ++i) {
            const uint32_t road = static_cast<uint32_t>(roadIndex(letters[i], letters[i + 1]));
            RouteSegment* s =
                appendRoadSegment(*route, entry, map_, nodes_.at(letters[i]), nodes_.at(letters[i + 1]), road);
            EXPECT_NE(s, nullptr) << letters;
            if (s != nullptr) s->maneuver = maneuver;
        }
        return route;
    }

private:
    size_t roadIndex(char a, char b) const {
        for (size_t i = 0; i < roads_.size(); ++i)
            if (roads_[i] == std::pair{a, b} || roads_[i] == std::pair{b, a}) return i;
        ADD_FAILURE() << "no road " << a << b;
        return 0;
    }

    // "BDCH": the index of road BD at D, of DC at D, then of CH at C.
    std::vector<uint8_t> pathOf(const std::string& letters) const {
        std::vector<uint8_t> path;
        for (size_t i = 0; i + 1 < letters.size(); ++i) {
            const uint32_t node = nodes_.at(letters[std::max<size_t>(i, 1)]);
            const size_t road = roadIndex(letters[i], letters[i + 1]);
            path.push_back(static_cast<uint8_t>(layout_.linkIndex(node, static_cast<uint32_t>(road))));
        }
        return path;
    }

    TestMaps maps_;
    TestMap map_;
    TestMap layout_;
    std::map<char, uint32_t> nodes_;
    std::vector<std::pair<char, char>> roads_;
};

const uint32_t kLeft = TurnCode{ManeuverKind::Turn, ManeuverDirection::Left, 0, 1}.pack();
const uint32_t kStraight = TurnCode{ManeuverKind::Turn, ManeuverDirection::Straight, 0, 1}.pack();

// BD reaches D on three lanes: two turn left to C, one goes on to E (and
// right to F).
RoadLanes junctionD(std::vector<LanePath> sets) {
    return {"BD", {Left, Left, Straight | Right}, std::move(sets)};
}
const LanePath kLeftLanes{"BDC", {{0, 0}, {1, 1}}};
const LanePath kStraightLane{"BDE", {{2, 0}}};
const LanePath kRightLane{"BDF", {{2, 0}}};

// The segment of a route that ends at the n-th letter after the first.
const RouteSegment* segmentTo(const Route& route, size_t n) {
    const RouteSegment* s = route.head();
    for (size_t i = 1; i < n; ++i) s = s->next;
    return s;
}

std::string recommendedLanes(LaneMap& map, const std::string& letters, uint32_t maneuver, size_t followingAt = 0,
                             bool* complete = nullptr) {
    auto route = map.route(letters, maneuver);
    GuidanceDisplay display;
    RouteGuidanceListener listener(display);
    const ManeuverEvent instruction{segmentTo(*route, 2), followingAt ? segmentTo(*route, followingAt) : nullptr,
                                    nullptr};
    listener.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
    if (complete) *complete = listener.walkComplete();
    return recommendedIn(display);
}

TEST(RouteGuidanceListener, LanesThatLeadAlongTheRouteAreRecommended) {
    struct Case {
        const char* name;
        std::vector<RoadLanes> lanes;
        const char* route;
        uint32_t maneuver;
        size_t followingAt;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"straight on", {junctionD({kLeftLanes, kStraightLane, kRightLane})}, "ABDE", kStraight, 0, "--R"},
        {"left turn", {junctionD({kLeftLanes, kStraightLane})}, "ABDCH", kLeft, 0, "RR-"},
        {"no set fits the route: lanes without a recommendation",
         {junctionD({kLeftLanes, kStraightLane})},
         "ABDF",
         kStraight,
         0,
         "---"},
        {"the longer of two full matches wins",
         {junctionD({kLeftLanes, {"BDCH", {{1, 1}}}})},
         "ABDCH",
         kLeft,
         0,
         "-R-"},
        {"of two equal matches the first wins", {junctionD({{"BDC", {{1, 1}}}, kLeftLanes})}, "ABDCH", kLeft, 0, "-R-"},
        {"a path longer than the route does not match",
         {junctionD({{"BDCH", {{1, 1}}}, kLeftLanes})},
         "ABDC",
         kLeft,
         0,
         "RR-"},
        {"the lanes for the turn after it are pruned",
         {junctionD({kLeftLanes}), {"DC", {Left, Right}, {{"DCH", {{1, 0}}}, {"DCG", {{0, 0}}}}}},
         "ABDCH",
         kLeft,
         3,
         "-R-"},
        {"when every lane is pruned away, all start lanes stay",
         {junctionD({kLeftLanes}), {"DC", {Left, Right}, {{"DCH", {{5, 0}}}}}},
         "ABDCH",
         kLeft,
         3,
         "RR-"},
    };
    for (const Case& c : cases) {
        LaneMap map(c.lanes);
        EXPECT_EQ(recommendedLanes(map, c.route, c.maneuver, c.followingAt), c.expected) << c.name;
    }
}

TEST(RouteGuidanceListener, DamagedLaneDataEndsTheWalkIncompleteOrShowsNoLanes) {
    // The road after the maneuver lies inside the junction and its lane data
    // points past the section: the walk stops there, nothing is pruned.
    LaneMap walk({junctionD({kLeftLanes}), {"DC", {}, {}, true, true}});
    bool complete = true;
    EXPECT_EQ(recommendedLanes(walk, "ABDCH", kLeft, 3, &complete), "RR-");
    EXPECT_FALSE(complete);

    // The maneuver's own lane data is damaged: no lanes at all.
    LaneMap maneuver({{"BD", {}, {}, false, true}});
    EXPECT_EQ(recommendedLanes(maneuver, "ABDC", kLeft), "");
}

TEST(RouteGuidanceListener, EventsShowAndClearTheLanePane) {
    LaneMap map({junctionD({kLeftLanes, kStraightLane})});
    auto route = map.route("ABDCH", kLeft);
    GuidanceDisplay display;
    RouteGuidanceListener listener(display);
    EXPECT_EQ(listener.eventMask, 0xDu);
    const RouteSegment* maneuver = segmentTo(*route, 2);
    const ManeuverEvent instruction{maneuver, nullptr, nullptr};
    listener.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
    EXPECT_NE(display.laneGuidance, nullptr);
    ASSERT_NE(display.laneGuidance, nullptr);
    EXPECT_EQ(display.laneGuidance->maneuverArrows, Left);
    EXPECT_EQ(listener.laneGuidance().reversed, 0u) << "B to D runs the way the road is stored";

    // Only the announcement of this maneuver shows the pane.
    listener.onAnnouncement(route->head());
    EXPECT_FALSE(display.lanesAnnounced);
    listener.onAnnouncement(maneuver);
    EXPECT_TRUE(display.lanesAnnounced);

    for (uint32_t event : {RouteEvent::RerouteStarted, RouteEvent::RouteRemoved}) {
        listener.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
        display = GuidanceDisplay{};
        listener.onRouteEvent(event);
        EXPECT_TRUE(display.laneGuidanceChanged);
        EXPECT_EQ(display.laneGuidance, nullptr);
        EXPECT_EQ(display.laneGuidance, nullptr);
        listener.onAnnouncement(maneuver);
        EXPECT_FALSE(display.lanesAnnounced) << "no lanes to show after event " << event;
    }

    // Roundabouts and the destination show no lanes.
    for (const uint32_t word : {TurnCode{ManeuverKind::Exit, ManeuverDirection::Roundabout, 0, 2}.pack(),
                                TurnCode{ManeuverKind::Destination, 0, 0, 0}.pack()}) {
        auto other = map.route("ABDCH", word);
        const ManeuverEvent at{segmentTo(*other, 2), nullptr, nullptr};
        listener.onRouteEvent(RouteEventRecord::guidanceInstruction(&at));
        EXPECT_EQ(display.laneGuidance, nullptr);
    }
}

// A road driven against the way it is stored shows its lanes reversed.
TEST(RouteGuidanceListener, ARoadDrivenAgainstItsStoredDirectionIsReversed) {
    LaneMap map({{"ED", {Left, Straight}, {{"EDC", {{0, 0}}}}}});
    auto route = map.route("EDCH", kLeft);
    GuidanceDisplay display;
    RouteGuidanceListener listener(display);
    const ManeuverEvent instruction{route->head(), nullptr, nullptr};
    listener.onRouteEvent(RouteEventRecord::guidanceInstruction(&instruction));
    EXPECT_EQ(recommendedIn(display), "R-");
    EXPECT_EQ(listener.laneGuidance().reversed, 1u);
}

TEST(RouteGuidanceListener, ManeuversAsLaneArrows) {
    using K = TurnCode;
    const uint8_t turn = ManeuverKind::Turn, right = ManeuverDirection::Right, left = ManeuverDirection::Left;
    const struct {
        TurnCode code;
        uint32_t arrow;
    } cases[] = {
        {K{turn, ManeuverDirection::Straight, 0, 1}, Straight},
        {K{turn, right, ManeuverFlags::NearlyStraight, 1}, Straight},
        {K{turn, right, ManeuverFlags::Slight, 1}, SlightRight},
        {K{turn, right, ManeuverFlags::SayKeep | ManeuverFlags::Sharp, 1}, SlightRight},
        {K{turn, right, ManeuverFlags::Sharp, 1}, SharpRight},
        {K{turn, right, 0, 1}, Right},
        {K{turn, left, ManeuverFlags::NearlyStraight, 1}, Straight},
        {K{turn, left, ManeuverFlags::SayKeep, 1}, SlightLeft},
        {K{turn, left, ManeuverFlags::Sharp, 1}, SharpLeft},
        {K{turn, left, 0, 1}, Left},
        {K{turn, ManeuverDirection::Ferry, 0, 1}, 0},
        {K{ManeuverKind::UTurn, left, ManeuverFlags::TurnAround, 0}, UTurnLeft},
        {K{ManeuverKind::UTurn, right, ManeuverFlags::TurnAround, 0}, UTurnRight},
        {K{ManeuverKind::PassThrough, right, 0, 0}, SlightRight},
        {K{ManeuverKind::Exit, left, 0, 0}, SlightLeft},
        {K{ManeuverKind::Exit, ManeuverDirection::Roundabout, 0, 2}, 0},
        {K{ManeuverKind::Destination, 0, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteGuidanceListener::maneuverArrows(c.code.pack()), c.arrow)
            << int(c.code.kind) << "/" << int(c.code.direction) << "/" << int(c.code.flags);
}

}  // namespace
}  // namespace korvel::test
