// The lane pictures: which lanes the map screen shows, which arrow of each
// lane is the one to take, the shape elements in each colour, the order
// and markings of reversed lanes, and the squares they are drawn in.
#include "graphics/canvas/PixelRules.h"
#include "navigation/guidance/JunctionLanes.h"
#include "screens/map/LanePane.h"
#include "ui/UiFixtures.h"

namespace korvel::test {
namespace {

using namespace LaneArrowBit;
using LanePaneTest = UiTest;
using Lane = LaneGuidance::LaneInfo;

// Feeds hand-made lanes to a LanePane and checks what comes out: the arrows and the chosen arrow
// written back into the guidance, and the pictures with their shape elements, dividers, turn and
// squares. A test builds the pictures first and sets the bounds after that; one goes on to painted
// pixels. The pictures point at the lanes of the guidance passed in, so it has to stay alive, its
// lane vector unchanged, while they are read.
Lane lane(uint32_t arrows, bool recommended, uint32_t direction = 0, uint32_t divider = 0, uint32_t type = 0) {
    Lane l;
    l.arrows = arrows;
    l.recommended = recommended;
    l.direction = direction;
    l.leftDivider = divider;
    l.laneType = type;
    return l;
}

// A lane goes our way when its direction equals `reversed`: with the default 0 a lane of direction
// 1 is oncoming, with 1 a lane of direction 0 is.
LaneGuidance guidance(std::vector<Lane> lanes, uint32_t maneuver, uint32_t reversed = 0) {
    LaneGuidance g;
    g.lanes = std::move(lanes);
    g.maneuverArrows = maneuver;
    g.reversed = reversed;
    return g;
}

// Shape sets hold one bit per element, so an element has to stay below 32, the width of the set.
constexpr uint32_t bit(int element) {
    return 1u << element;
}

// The map screen needs both a recommended and another lane going our way; the assistant takes any
// list that isn't empty. In the second row the unrecommended lane is oncoming, so it doesn't count
// as a choice.
TEST_F(LanePaneTest, TheMapScreenShowsLanesOnlyWhenThereIsAChoice) {
    struct Case {
        const char* name;
        LaneGuidance g;
        bool mapScreen, assistant;
    };
    const Case cases[] = {
        {"one lane", guidance({lane(Straight, true)}, Straight), false, true},
        {"one lane our way", guidance({lane(Straight, true), lane(Straight, false, 1)}, Straight), false, true},
        {"all recommended", guidance({lane(Straight, true), lane(Right, true)}, Right), false, true},
        {"none recommended", guidance({lane(Straight, false), lane(Right, false)}, Right), false, true},
        {"a choice", guidance({lane(Straight, false), lane(Right, true)}, Right), true, true},
        {"no lanes", guidance({}, Right), false, false},
    };
    for (const Case& c : cases) {
        // The build writes into the guidance, so each pane gets its own copy and the second
        // doesn't see the first one's changes.
        LaneGuidance forMap = c.g, forPanel = c.g;
        LanePane map, panel(LanePane::kAssistant);
        EXPECT_EQ(map.buildLaneImages(&forMap), c.mapScreen) << c.name;
        EXPECT_EQ(map.guidance() != nullptr, c.mapScreen) << c.name;
        EXPECT_EQ(panel.buildLaneImages(&forPanel), c.assistant) << c.name;
    }
    LanePane pane;
    EXPECT_FALSE(pane.buildLaneImages(nullptr));
}

TEST_F(LanePaneTest, ChosenArrowsAndTheirShapes) {
    struct Case {
        const char* name;
        Lane lane;
        uint32_t maneuver;
        uint32_t arrows, chosen, active, inactive;
    };
    // The element depends on the neighbours as well as on the arrow: Left is element 2 alone, 13
    // beside Straight and 19 beside Right. Where the lane lacks the maneuver's arrow another one
    // stands in, as Right for SlightRight. On a lane not recommended the maneuver's arrow is taken
    // out: Straight | Right before a right turn keeps only Straight.
    const Case cases[] = {
        {"not recommended, straight and right before a right turn", lane(Straight | Right, false), Right, Straight,
         Straight, 0, bit(0)},
        {"recommended, straight and right before a right turn", lane(Straight | Right, true), Right, Straight | Right,
         Right, bit(14), bit(0)},
        {"recommended fork", lane(SlightLeft | Left, true), SlightLeft, SlightLeft | Left, SlightLeft, bit(17),
         bit(19)},
        {"plain left", lane(Left, true), Left, Left, Left, bit(2), 0},
        {"left lane before a right turn falls back to straight", lane(Straight | Left, true), Right, Straight | Left,
         Straight, bit(0), bit(13)},
        {"keep right onto a right lane", lane(Right | SharpRight, true), SlightRight, Right | SharpRight, Right,
         bit(20), bit(22)},
        {"straight maneuver leans right first", lane(Left | Right, true), Straight, Left | Right, Right, bit(20),
         bit(19)},
        {"no maneuver chooses nothing", lane(Left | Right, true), 0, Left | Right, 0, 0, bit(19) | bit(20)},
        {"u-turn not chosen is not drawn", lane(Left | UTurnLeft, false), Left, UTurnLeft, UTurnLeft, 0, bit(7)},
        {"u-turn to take", lane(Left | UTurnLeft, true), UTurnLeft, Left | UTurnLeft, UTurnLeft, bit(7), 0},
        {"u-turn marking beside a left turn", lane(Left | UTurnLeft, true), Left, Left | UTurnLeft, Left, bit(2), 0},
    };
    for (const Case& c : cases) {
        // A second lane, recommended the other way, lets the map screen show the first.
        LaneGuidance g = guidance({c.lane, lane(Straight, !c.lane.recommended)}, c.maneuver);
        LanePane pane;
        ASSERT_TRUE(pane.buildLaneImages(&g)) << c.name;
        const LanePane::LaneImage& image = pane.images().front();
        EXPECT_EQ(g.lanes[0].arrows, c.arrows) << c.name;
        EXPECT_EQ(g.lanes[0].chosenArrow, c.chosen) << c.name;
        EXPECT_EQ(image.activeSet, c.active) << c.name;
        EXPECT_EQ(image.inactiveSet, c.inactive) << c.name;
    }
}

TEST_F(LanePaneTest, UnmarkedLanesTakeTheArrowsBeforeThemAndExitsPointOff) {
    // The unmarked second lane takes the first one's arrows; the third,
    // recommended after an unrecommended one, takes the maneuver; the last
    // one, an unmarked exit lane, points slight right.
    LaneGuidance g = guidance(
        {lane(Straight | Left, false), lane(0, false), lane(0, true), lane(0, true, 0, 0, LaneGuidance::kExitLane)},
        Right);
    LanePane pane;
    ASSERT_TRUE(pane.buildLaneImages(&g));
    // The copied Straight | Left has no right arrow, so the choice falls back to Straight.
    EXPECT_EQ(g.lanes[1].chosenArrow, Straight);
    EXPECT_EQ(g.lanes[2].arrows, Right);
    EXPECT_EQ(g.lanes[3].arrows, SlightRight);
    EXPECT_EQ(g.lanes[3].chosenArrow, SlightRight);
    EXPECT_EQ(pane.exitLaneCount(), 1);
}

// Seen from the other side, a lane's left divider lies on its right, so it passes to the
// neighbour: C's 3 is now left of B, and B's 2 left of A. A's own 5 lands on the outer right edge
// and is dropped, and C, now leftmost, gets 0.
TEST_F(LanePaneTest, ReversedLanesShowInReverseWithTheirMarkings) {
    // Stored order: A (oncoming), B, C; the route runs against the element.
    LaneGuidance g =
        guidance({lane(Left, false, 0, 5), lane(Straight, false, 1, 2), lane(Right, true, 1, 3)}, Right, 1);
    LanePane pane;
    ASSERT_TRUE(pane.buildLaneImages(&g));
    ASSERT_EQ(pane.images().size(), 3u);
    EXPECT_EQ(pane.images()[0].lane, &g.lanes[2]);
    EXPECT_EQ(pane.images()[2].lane, &g.lanes[0]);
    // The outermost marking goes; the others stay between the same lanes.
    EXPECT_EQ(pane.images()[0].leftDivider, 0u);
    EXPECT_EQ(pane.images()[1].leftDivider, 3u);
    EXPECT_EQ(pane.images()[2].leftDivider, 2u);
    EXPECT_EQ(pane.images()[0].rotation, 0u);
    EXPECT_EQ(pane.images()[2].rotation, 180u) << "the oncoming lane is upside down";
}

// The height caps the side: in 20 pixels a single lane is 18 wide though 100 are free. Four lanes
// in 60 x 100 are bound by the width: (60 - 9) / 4 = 12, total 57, so they start at (60 - 57) / 2
// = 1, with the top at (100 - 12) / 2 = 44.
TEST_F(LanePaneTest, LanesAreSquaresCentredWithThreePixelGaps) {
    struct Case {
        int lanes;
        Rect bounds;
        int width, firstLeft, top;
    };
    // 3 lanes in 100 x 40: (100 - 6) / 3 = 31, capped at 36; total 99.
    for (const Case& c : {Case{3, {0, 0, 99, 39}, 31, 0, 4}, Case{1, {10, 10, 109, 29}, 18, 50, 11},
                          Case{4, {0, 0, 59, 99}, 12, 1, 44}}) {
        LaneGuidance g = guidance(std::vector<Lane>(size_t(c.lanes), lane(Straight, true)), Straight);
        // All lanes are recommended, which the map screen's pane would refuse as no choice.
        LanePane pane(LanePane::kAssistant);
        pane.buildLaneImages(&g);
        pane.setBounds(c.bounds);
        EXPECT_EQ(pane.laneWidth(), c.width) << c.lanes;
        const Rect& first = pane.images().front().rect;
        EXPECT_EQ(first.left, c.firstLeft) << c.lanes;
        EXPECT_EQ(first.top, c.top) << c.lanes;
        EXPECT_EQ(first.right - first.left + 1, c.width);
        if (c.lanes > 1) {
            EXPECT_EQ(pane.images()[1].rect.left, first.left + c.width + LanePane::kGap);
        }
    }
}

TEST_F(LanePaneTest, ActiveArrowsTakeTheOwnersColour) {
    TestScreen screen(120, 60);
    auto* dialog = new ProbeDialog;
    LanePane pane(LanePane::kAssistant);
    dialog->addChild(&pane);
    screen.show(dialog);
    LaneGuidance g = guidance({lane(Straight, true)}, Straight);
    pane.activeColour = 0xFFE03020;
    pane.buildLaneImages(&g);
    pane.setBounds(Rect{0, 0, 119, 59});
    pane.invalidate();
    screen.flush();
    const Rect& r = pane.images().front().rect;
    // The straight arrow covers the middle of its square. The screen's pixels have 16 bits, so the
    // colour is packed before comparing.
    EXPECT_EQ(screen.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), uint16_t(packColor(0xFFE03020)));
    // The pane is a local that dies before the screen, so the dialog has to let go of it first.
    dialog->removeAllChildren();
}

}  // namespace
}  // namespace korvel::test
