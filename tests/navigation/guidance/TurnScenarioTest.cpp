// The maneuvers the turn analysis finds on routes through drawn junctions.
#include "GuidanceScenario.h"

namespace korvel::test {
namespace {

using Names = std::vector<std::string>;

// The letters are nodes placed by row and column, north at the top. Coming from A, C lies to the
// left of B and E to the right.
const char* const kCrossroads =
    "    C\n"
    "A   B   D\n"
    "    E\n";

// A route is spelled as the nodes it passes, and maneuvers() lists the node and the name of each
// maneuver on the way. The arrival is not listed, so driving straight on gives an empty list.
TEST(TurnScenario, CrossroadsTurnsAndStraightOn) {
    Scenario s(kCrossroads, {{"ABD", "Main"}, {"CBE", "Cross"}});
    EXPECT_EQ(s.maneuvers("ABC"), (Names{"B turn_left"}));
    EXPECT_EQ(s.maneuvers("ABE"), (Names{"B turn_right"}));
    EXPECT_EQ(s.maneuvers("ABD"), Names{});
}

TEST(TurnScenario, ABendOfTwoRoadsIsNeverAManeuver) {
    Scenario s(
        "A   B\n"
        "  C\n",
        {{"ABC"}});
    EXPECT_EQ(s.maneuvers("ABC"), Names{});
    auto route = s.route("ABC");
    // The whole route is the way to the destination, counted down.
    EXPECT_EQ(route->head()->maneuverKind(), ManeuverKind::Destination);
    // The distance counts from the start of a segment to the maneuver ahead: both lengths on the
    // first segment, only its own on the last.
    EXPECT_EQ(route->head()->distanceToManeuver, route->head()->lengthMetres + route->tail()->lengthMetres);
    EXPECT_EQ(route->tail()->distanceToManeuver, route->tail()->lengthMetres);
}

// The route goes from A to B and back over the same road. The turn is to the left where traffic
// keeps right and to the right where it keeps left, while its name stays "turn_around" for both.
TEST(TurnScenario, UTurnOnTheSameRoadTurnsToTheDrivingSide) {
    for (const bool leftHand : {false, true}) {
        Scenario s(kCrossroads, {{"ABD"}, {"CBE"}}, leftHand);
        auto route = s.route("ABA");
        const TurnCode code = TurnCode::unpack(route->head()->maneuver);
        EXPECT_EQ(code.kind, ManeuverKind::UTurn);
        EXPECT_EQ(code.flags, ManeuverFlags::TurnAround);
        EXPECT_EQ(code.direction, leftHand ? ManeuverDirection::Right : ManeuverDirection::Left);
        EXPECT_EQ(maneuverName(route->head()->maneuver, {}), "turn_around");
    }
}

// P, S, R and Q form the ring, with an arm outward from each of them.
const char* const kRoundabout4 =
    "    W\n"
    "    Q\n"
    "A P   R E\n"
    "    S\n"
    "    Z\n";

// The ring is listed as P, S, R, Q and back to P, which is counter-clockwise in the drawing. From
// P the exits therefore come in the order Z, E, W.
std::vector<Way> roundaboutWays() {
    return {{"AP"}, {"PSRQP", "", kRoundabout, true}, {"SZ"}, {"RE"}, {"QW"}};
}

// Entering at P and leaving at Q passes the arms at S and R, so W is the third exit. The entry
// carries the full count, and each ring segment carries the number of exits still ahead of it.
TEST(TurnScenario, RoundaboutExitsCountDownAsTheyArePassed) {
    Scenario s(kRoundabout4, roundaboutWays());
    auto route = s.route("APSRQW");
    EXPECT_EQ(maneuverName(route->head()->maneuver, {}), "cross_roundabout");
    EXPECT_EQ(TurnCode::unpack(route->head()->maneuver).count, 3);
    std::vector<std::string> ring;
    uint32_t toExit = 0;
    // The walk starts after the entry and stops before the tail, so it covers just the ring
    // segments PS, SR and RQ. Their summed length must equal the distance to the maneuver on the
    // first of them.
    for (const RouteSegment* r = route->head()->next; r != route->tail(); r = r->next) {
        ring.push_back(maneuverName(r->maneuver, {}));
        toExit += r->lengthMetres;
    }
    EXPECT_EQ(ring, (Names{"take_3_exit", "take_2_exit", "take_next_exit"}));
    EXPECT_EQ(route->head()->next->distanceToManeuver, toExit);
    EXPECT_EQ(route->tail()->maneuverKind(), ManeuverKind::Destination);

    EXPECT_EQ(s.maneuvers("APSZ"), (Names{"P cross_roundabout", "S take_next_exit"}));
    EXPECT_EQ(TurnCode::unpack(s.route("APSRE")->head()->maneuver).count, 2);
}

// A route that stops at R takes no exit. The entry is still a pass through the roundabout but with
// count 0, and the ring segments lead to the destination instead of to an exit.
TEST(TurnScenario, RouteEndingInsideARoundabout) {
    Scenario s(kRoundabout4, roundaboutWays());
    auto route = s.route("APSR");
    const TurnCode entry = TurnCode::unpack(route->head()->maneuver);
    EXPECT_EQ(entry.kind, ManeuverKind::PassThrough);
    EXPECT_EQ(entry.count, 0);
    for (const RouteSegment* r = route->head()->next; r; r = r->next)
        EXPECT_EQ(r->maneuverKind(), ManeuverKind::Destination);
    EXPECT_EQ(route->tail()->distanceToManeuver, route->tail()->lengthMetres);
}

const char* const kMotorway =
    "A   B   C\n"
    "\n"
    "        X\n";

// Only the link road to X is announced. Staying on the motorway past the exit leaves the first
// segment heading straight for the destination.
TEST(TurnScenario, MotorwayExitAndTheMotorwayGoingOn) {
    Scenario s(kMotorway, {{"ABC", "", kMotorwayForm, true, 0}, {"BX", "", kLinkRoad, true, 0}});
    EXPECT_EQ(s.maneuvers("ABX"), (Names{"B take_next_exit"}));
    auto through = s.route("ABC");
    EXPECT_EQ(through->head()->maneuverKind(), ManeuverKind::Destination);
}

// Both branches are motorways like the road before them, so neither is announced, and the flag on
// the segment before the split records it. The same drawing with ordinary roads gives keep_left
// and keep_right in the next test.
TEST(TurnScenario, AMotorwaySplittingInTwoIsNoManeuverButFlagged) {
    Scenario s(
        "        C\n"
        "A   B\n"
        "        D\n",
        {{"AB", "", kMotorwayForm, true, 0}, {"BC", "", kMotorwayForm, true, 0}, {"BD", "", kMotorwayForm, true, 0}});
    EXPECT_EQ(s.maneuvers("ABC"), Names{});
    EXPECT_TRUE(s.route("ABC")->head()->flags & SegmentFlags::MotorwayContinues);
}

TEST(TurnScenario, ForksKeepLeftAndRight) {
    Scenario s(
        "        C\n"
        "A   B\n"
        "        D\n",
        {{"AB"}, {"BC"}, {"BD"}});
    EXPECT_EQ(s.maneuvers("ABC"), (Names{"B keep_left"}));
    EXPECT_EQ(s.maneuvers("ABD"), (Names{"B keep_right"}));
}

// The count includes the turn itself. From A the left openings are B, C, D and E, which gives 4,
// and it falls by one on each segment until 1 remains just before E.
TEST(TurnScenario, SideRoadsBeforeATurnAreCounted) {
    // Side roads to the left at B, C and D, the turn to the left at E; one
    // to the right at C does not count.
    Scenario s(
        " KLMF\n"
        "ABCDEG\n"
        "  R\n",
        {{"ABCDEG", "High"}, {"BK"}, {"CL"}, {"DM"}, {"EF", "Hill"}, {"CR"}});
    auto route = s.route("ABCDEF");
    std::vector<int> counts;
    // The tail is left out because the turn lies at its start, behind it.
    for (const RouteSegment* r = route->head(); r != route->tail(); r = r->next)
        counts.push_back(TurnCode::unpack(r->maneuver).count);
    EXPECT_EQ(counts, (std::vector<int>{4, 3, 2, 1}));
    // A recorded voice has no item for the fourth turn.
    EXPECT_EQ(maneuverName(route->head()->maneuver, {}), "turn_left");
    // The same code gets its number back when a synthetic voice speaks it, so the limit lies in
    // the recorded wording and not in the analysis.
    EXPECT_EQ(maneuverName(route->head()->maneuver, {.textToSpeech = true}), "turn_4_left");
    EXPECT_EQ(maneuverName(route->head()->next->maneuver, {}), "turn_3_left");
    EXPECT_EQ(maneuverName(route->head()->maneuver, {.hasDistance = true}), "turn_left");
}

// The numbers of a code are kind, direction, flags and count. The same code can get different
// names depending on the phrase: 51 gives "turn_next_right" where 50 gives "turn_right", so the
// limit itself falls on the short side. Codes without a wording, the unknown kind 9 among them,
// give an empty name.
TEST(ManeuverNames, NamesOfTurnCodes) {
    struct Case {
        TurnCode code;
        ManeuverPhrase phrase;
        std::string name;
    };
    using K = TurnCode;
    const Case cases[] = {
        {K{1, 3, 0, 1}, {}, "go_straight_ahead"},
        {K{1, 2, 0, 1}, {}, "turn_left"},
        {K{1, 1, 0, 2}, {}, "turn_2_right"},
        {K{1, 2, 0, 4}, {}, "turn_left"},  // a recorded voice says no fourth turn
        {K{1, 2, 0, 4}, {.textToSpeech = true}, "turn_4_left"},
        {K{1, 2, 0, 1}, {.isThen = true}, "turn_1_left"},
        {K{1, 1, 1, 1}, {}, "sharp_right"},
        {K{1, 2, 2, 1}, {}, "keep_left"},
        {K{1, 2, 2, 1}, {.textToSpeech = true}, "bear_left"},
        {K{1, 2, 10, 1}, {.textToSpeech = true}, "keep_left"},
        {K{1, 1, 16, 1}, {.distance = 51, .now = true, .textToSpeech = true}, "turn_next_right"},
        {K{1, 1, 16, 1}, {.distance = 50, .now = true, .textToSpeech = true}, "turn_right"},
        {K{2, 4, 0, 3}, {}, "cross_roundabout"},
        {K{2, 5, 0, 0}, {}, "take_ferryboat"},
        {K{2, 1, 0, 0}, {}, ""},
        {K{3, 4, 0, 1}, {}, "take_next_exit"},
        {K{3, 4, 0, 1}, {.isThen = true}, "take_1_exit"},
        {K{3, 1, 0, 2}, {}, "take_2_exit"},
        {K{5, 2, 4, 1}, {}, "turn_around"},
        {K{5, 2, 0, 1}, {}, "uturn_ahead"},
        {K{6, 0, 0, 0}, {}, "reach_destination"},
        {K{4, 1, 0, 0}, {}, ""},
        {K{9, 1, 0, 0}, {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(maneuverName(c.code.pack(), c.phrase), c.name) << c.code.pack();
}

// These names give the class of an instruction without its side. The exit class keeps its %d
// unfilled, flags 2 and 3 both give "keep", so keeping wins over sharp, and a U-turn is
// "uturn_ahead" even with the flag that makes maneuverName() say "turn_around".
TEST(ManeuverNames, InstructionClasses) {
    const std::pair<TurnCode, const char*> cases[] = {
        {{1, 2, 2, 1}, "keep"},
        {{1, 2, 3, 1}, "keep"},
        {{1, 1, 1, 1}, "sharp"},
        {{1, 1, 0, 1}, "turn"},
        {{2, 4, 0, 2}, "cross_roundabout"},
        {{3, 4, 0, 2}, "take_%d_exit"},
        {{5, 1, 4, 1}, "uturn_ahead"},
        {{6, 0, 0, 0}, "reach_destination"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(maneuverSideName(code.pack()), name);
    // A code without a class gives a null pointer, not an empty text as maneuverName() does, so
    // callers must test for it before using the name.
    EXPECT_EQ(maneuverSideName(TurnCode{2, 5, 0, 0}.pack()), nullptr);
    EXPECT_EQ(maneuverSideName(TurnCode{3, 1, 0, 1}.pack()), nullptr);
    EXPECT_EQ(maneuverSideName(TurnCode{4, 1, 0, 0}.pack()), nullptr);
}

}  // namespace
}  // namespace korvel::test
