// The lane pictures of the lane assistant: their squares and which arrows
// of each lane lead along the maneuver.
#include "graphics/canvas/PixelRules.h"
#include "navigation/guidance/JunctionLanes.h"
#include "screens/map/LanePane.h"
#include "ui/UiFixtures.h"

namespace korvel::test {
namespace {

using LanePaneTest = UiTest;

TEST_F(LanePaneTest, ArrowsAlongTheManeuverAreActiveOnTheRoutesSetOnly) {
    using namespace LaneArrowBit;
    struct Case {
        std::vector<uint8_t> codes;
        uint32_t maneuver;
        bool used;
        std::vector<uint32_t> arrows, active;
    };
    for (const Case& c : {
             Case{{kLaneArrowLeft, kLaneArrowThrough}, Left, true, {Left, Straight}, {Left, 0}},
             Case{{kLaneArrowThroughLeft, kLaneArrowRight}, Left, true, {Straight | Left, Right}, {Left, 0}},
             Case{{kLaneArrowNone, kLaneArrowNone},
                  SlightRight,
                  true,
                  {SlightRight, SlightRight},
                  {SlightRight, SlightRight}},
             Case{{kLaneArrowNone, kLaneArrowLeft}, Left, false, {Straight, Left}, {0, 0}},
         }) {
        LanePane pane;
        ASSERT_TRUE(pane.buildLaneImages(&c.codes, c.maneuver, c.used));
        ASSERT_EQ(pane.images().size(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(pane.images()[i].arrows, c.arrows[i]) << i;
            EXPECT_EQ(pane.images()[i].active, c.active[i]) << i;
        }
    }
    LanePane empty;
    const std::vector<uint8_t> none;
    EXPECT_FALSE(empty.buildLaneImages(&none, Left, true));
    EXPECT_FALSE(empty.buildLaneImages(nullptr, Left, true));
}

TEST_F(LanePaneTest, LanesAreSquaresCentredWithThreePixelGaps) {
    struct Case {
        int lanes;
        Rect bounds;
        int width, firstLeft, top;
    };
    // 3 lanes in 100 x 40: (100 - 6) / 3 = 31, capped at 36; total 99.
    for (const Case& c : {Case{3, {0, 0, 99, 39}, 31, 0, 4}, Case{1, {10, 10, 109, 29}, 18, 50, 11},
                          Case{4, {0, 0, 59, 99}, 12, 1, 44}}) {
        const std::vector<uint8_t> codes(size_t(c.lanes), kLaneArrowThrough);
        LanePane pane;
        pane.buildLaneImages(&codes, LaneArrowBit::Straight, true);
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
    LanePane pane;
    dialog->addChild(&pane);
    screen.show(dialog);
    const std::vector<uint8_t> codes = {kLaneArrowThrough};
    pane.activeColour = 0xFFE03020;
    pane.buildLaneImages(&codes, LaneArrowBit::Straight, true);
    pane.setBounds(Rect{0, 0, 119, 59});
    pane.invalidate();
    screen.flush();
    const Rect& r = pane.images().front().rect;
    EXPECT_EQ(screen.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), uint16_t(packColor(0xFFE03020)));
    dialog->removeAllChildren();
}

}  // namespace
}  // namespace korvel::test
