/*
 * Turns the lanes before a junction into a row of square pictures and draws them, the arrows to
 * take in one colour and the rest in another. buildLaneImages settles what each lane shows,
 * writing the results back into the caller's guidance, and reduces each lane to two bit sets of
 * shape elements; layout gives the pictures their squares and paint draws the sets. Each picture
 * points into the guidance's lane vector, so that vector must stay in place while those pointers
 * are used. Bounds and lanes may arrive in either order, since setBounds and a successful build
 * both end in layout.
 */
#include "screens/map/LanePane.h"

#include "graphics/canvas/RasterCanvas.h"
#include "navigation/guidance/JunctionLanes.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <bit>

namespace korvel {
namespace {

using namespace LaneArrowBit;
using Lane = LaneGuidance::LaneInfo;

// The order in which a lane's arrows are considered for the one to take.
constexpr uint32_t kArrowOrder[] = {Straight, SlightLeft, Left,      SharpLeft, SlightRight,
                                    Right,    SharpRight, UTurnLeft, UTurnRight};
// The u-turns count towards a side, so in fallbackArrow a left u-turn maneuver on a lane marked
// straight and left picks the left arrow.
constexpr uint32_t kLeftward = SlightLeft | Left | SharpLeft | UTurnLeft;
constexpr uint32_t kRightward = SlightRight | Right | SharpRight | UTurnRight;

// The values index ArrowShapes::element and must keep the order of the numbers there.
enum Context { kPlain = 0, kBesideStraight = 1, kFork = 2 };
// The shape element of each arrow in each context; the u-turns are 7 and 8.
struct ArrowShapes {
    uint32_t bit;
    int element[3];
    int angle;  // the straight arrow turned by this much
};
// Element numbers double as bit positions in a picture's sets and tell shapeRect where to draw: 0
// to 6 fill the lane square, 11 to 16 are turns beside the straight arrow, 17 to 22 are fork
// branches. From 11 on, odd numbers lie left and even ones right, which shapeRect relies on.
constexpr ArrowShapes kArrowShapes[] = {
    {Straight, {0, 0, 0}, 0},       {SlightLeft, {1, 11, 17}, 315}, {Left, {2, 13, 19}, 270},
    {SharpLeft, {3, 15, 21}, 225},  {SlightRight, {4, 12, 18}, 45}, {Right, {5, 14, 20}, 90},
    {SharpRight, {6, 16, 22}, 135},
};
constexpr int kUTurnLeftShape = 7, kUTurnRightShape = 8;

// Gives a single bit even when several arrows match, or 0 when none does. If straight and right
// both match, straight wins by its place in kArrowOrder.
uint32_t firstOf(uint32_t arrows, uint32_t wanted) {
    for (uint32_t a : kArrowOrder) {
        if ((arrows & wanted & a) != 0) return a;
    }
    return 0;
}

// A recommended lane none of whose arrows is the maneuver's: the arrow
// nearest the maneuver's side.
uint32_t fallbackArrow(uint32_t arrows, uint32_t maneuver) {
    // Prefers the gentlest turn on a side and gives 0 when the lane has none there.
    auto towards = [arrows](uint32_t slight, uint32_t plain, uint32_t sharp) -> uint32_t {
        if ((arrows & slight) != 0) return slight;
        if ((arrows & plain) != 0) return plain;
        return arrows & sharp;
    };
    uint32_t chosen = 0;
    // Left is tested first, so a maneuver with bits on both sides counts as left, and straight
    // combined with a turn counts as the turn. For a left maneuver, a lane marked straight and
    // right yields straight.
    if ((maneuver & kLeftward) != 0) {
        chosen = towards(SlightLeft, Left, SharpLeft);
        if (chosen == 0) chosen = arrows & Straight;
    } else if ((maneuver & kRightward) != 0) {
        chosen = towards(SlightRight, Right, SharpRight);
        if (chosen == 0) chosen = arrows & Straight;
    } else if ((maneuver & Straight) != 0) {
        // The lane has no straight arrow here, because chooseLaneArrow would already have matched
        // it.
        chosen = towards(SlightRight, Right, SharpRight);
        if (chosen == 0) chosen = towards(SlightLeft, Left, SharpLeft);
    } else {
        // With no arrow to take, drawLane leaves the lane's arrows inactive.
        return 0;
    }
    // When nothing suitable was found, all the lane's arrows are taken: right and sharp right both
    // light up for a left maneuver.
    return chosen != 0 ? chosen : arrows;
}

// Where a shape element sits in the lane square: a turn beside the
// straight arrow branches off its stem, a fork's branches lean to their side.
Rect shapeRect(const Rect& r, int element) {
    const int w = r.right - r.left + 1;
    // For a square 60 wide, a turn beside the straight arrow gets a 30 by 30 box in its top
    // corner. A fork branch gets 40 by 40, starting 10 down, so the two sides overlap by 20 in the
    // middle.
    if (element >= 11) {
        const bool beside = element <= 16;
        const bool left = (element - (beside ? 11 : 17)) % 2 == 0;
        const int part = beside ? w / 2 : w * 2 / 3;
        const int top = beside ? r.top : r.top + w / 6;
        return left ? Rect{r.left, top, r.left + part - 1, top + part - 1}
                    : Rect{r.right - part + 1, top, r.right, top + part - 1};
    }
    return r;
}

}  // namespace

void chooseLaneArrow(Lane& lane, uint32_t maneuverArrows) {
    const uint32_t arrows = lane.arrows;
    // A lane not to take is narrowed to one arrow the maneuver does not use: straight and right
    // become straight when the maneuver is right. A lone arrow stays even if it matches the
    // maneuver.
    if (!lane.recommended) {
        for (uint32_t a : kArrowOrder) {
            if ((arrows & a) != 0 && (arrows == a || (maneuverArrows & a) == 0)) {
                lane.arrows = lane.chosenArrow = a;
                return;
            }
        }
        lane.chosenArrow = arrows;
        return;
    }
    if (const uint32_t along = firstOf(arrows, maneuverArrows); along != 0) {
        lane.chosenArrow = along;
    } else if (std::popcount(arrows) == 1) {
        lane.chosenArrow = arrows;
    } else {
        lane.chosenArrow = fallbackArrow(arrows, maneuverArrows);
    }
}

bool LanePane::buildLaneImages(LaneGuidance* guidance) {
    guidance_ = guidance;
    images_.clear();
    exitLaneCount_ = 0;
    if (guidance == nullptr) return false;
    if (variant_ == kMapScreen) {
        // Must precede composeImages, which would otherwise give unmarked exit lanes their
        // neighbour's arrows.
        setExitArrows(*guidance);
        if (!passesShowCheck(*guidance)) {
            guidance_ = nullptr;
            return false;
        }
    }
    if (guidance->lanes.empty()) {
        guidance_ = nullptr;
        return false;
    }
    composeImages(*guidance);
    layout();
    return true;
}

// Unmarked exit lanes point off the road: the leftmost on screen slight
// left, the rightmost slight right.
void LanePane::setExitArrows(LaneGuidance& g) const {
    const size_t n = g.lanes.size();
    for (size_t i = 0; i < n; ++i) {
        Lane& lane = g.lanes[i];
        if (lane.laneType != LaneGuidance::kExitLane || lane.arrows != 0) continue;
        // With reversed set, index 0 is the rightmost lane on screen, because composeImages then
        // walks backwards. Exit lanes between the ends stay unmarked until composeImages.
        if (i == 0) {
            lane.arrows = g.reversed != 0 ? SlightRight : SlightLeft;
        } else if (i == n - 1) {
            lane.arrows = g.reversed != 0 ? SlightLeft : SlightRight;
        }
    }
}

// The map screen shows lanes only when there is a choice to make: two or
// more lanes our way, some of them recommended and some not.
bool LanePane::passesShowCheck(const LaneGuidance& g) {
    // Also counts the exit lanes for layout, adding to the zero set by buildLaneImages. Three
    // lanes with two our way and one recommended pass; three recommended lanes do not.
    int ourWay = 0, recommended = 0;
    for (const Lane& lane : g.lanes) {
        ourWay += lane.direction == g.reversed ? 1 : 0;
        recommended += lane.recommended ? 1 : 0;
        exitLaneCount_ += lane.laneType == LaneGuidance::kExitLane ? 1 : 0;
    }
    const int n = int(g.lanes.size());
    return n >= 2 && ourWay >= 2 && recommended >= 1 && recommended < n;
}

// Walks the lanes in screen order: unmarked lanes take the arrows of the
// lane before them with the same recommendation, and the markings between
// lanes stay between them when the order is reversed.
void LanePane::composeImages(LaneGuidance& g) {
    const size_t n = g.lanes.size();
    uint32_t remembered = 0;
    const Lane* previous = nullptr;
    for (size_t k = 0; k < n; ++k) {
        Lane& lane = g.lanes[g.reversed != 0 ? n - 1 - k : k];
        if (previous != nullptr && previous->recommended != lane.recommended) remembered = 0;
        if (lane.arrows != 0) {
            // Stored before chooseLaneArrow can narrow them, so an unmarked lane inherits the full
            // marking.
            remembered = lane.arrows;
        } else {
            lane.arrows = remembered != 0 ? remembered : lane.recommended ? g.maneuverArrows : Straight;
        }
        // Counted before chooseLaneArrow, which may cut the arrows down to one.
        lane.arrowCount = uint8_t(std::popcount(lane.arrows));
        chooseLaneArrow(lane, g.maneuverArrows);
        LaneImage image = drawLane(lane, g.reversed);
        // With three lanes reversed, the pictures run 2, 1, 0. The marking between lanes 2 and 1
        // is lane 2's left divider, so lane 1's picture takes it, and the first picture has none.
        image.leftDivider = g.reversed == 0 ? lane.leftDivider : previous != nullptr ? previous->leftDivider : 0;
        images_.push_back(image);
        previous = &lane;
    }
}

LanePane::LaneImage LanePane::drawLane(const Lane& lane, uint32_t reversed) {
    LaneImage image;
    image.lane = &lane;
    image.rotation = lane.direction >= 2 || lane.direction == reversed ? 0 : 180;
    const uint32_t arrows = lane.arrows;
    const int count = std::popcount(arrows);
    // Left and right without straight make a fork, elements 19 and 20; left with a left u-turn
    // stays plain.
    const Context context = (arrows & Straight) != 0                                                 ? kBesideStraight
                            : count >= 3 || (count == 2 && (arrows & (UTurnLeft | UTurnRight)) == 0) ? kFork
                                                                                                     : kPlain;
    for (const ArrowShapes& a : kArrowShapes) {
        if ((arrows & a.bit) == 0) continue;
        const uint32_t bit = 1u << a.element[context];
        ((lane.chosenArrow & a.bit) != 0 && lane.recommended ? image.activeSet : image.inactiveSet) |= bit;
    }
    // A u-turn is drawn only as the arrow to take.
    for (const auto& [arrow, element] : {std::pair{UTurnLeft, kUTurnLeftShape}, {UTurnRight, kUTurnRightShape}}) {
        if ((lane.chosenArrow & arrow) == 0) continue;
        if (lane.recommended) {
            // A recommended u-turn stands alone: the lane's other inactive arrows are dropped.
            image.inactiveSet = 0;
            image.activeSet |= 1u << element;
        } else {
            image.activeSet = 0;
            image.inactiveSet |= 1u << element;
        }
    }
    return image;
}

void LanePane::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    layout();
}

void LanePane::layout() {
    const int n = int(images_.size());
    const Rect& b = bounds_;
    if (guidance_ == nullptr || n == 0 || b.right < b.left || b.bottom < b.top) return;
    const int width = b.right - b.left + 1, height = b.bottom - b.top + 1;
    // The bounds are inclusive, hence the added ones. One lane in 200 by 100 gets min(200, 90) =
    // 90, placed 5 down. Gaps wider than the pane would give a negative width; it becomes 0 and
    // paint draws nothing.
    laneWidth_ = std::max(std::min((width - kGap * (n - 1)) / n, height * 90 / 100), 0);
    verticalOffset_ = (b.bottom - b.top - laneWidth_ + 1) >> 1;
    const int total = kGap * (n - 1) + laneWidth_ * n;
    horizontalOffset_ = (b.right - b.left - total + 2) >> 1;
    halfLaneWidth_ = exitLaneCount_ > 0 ? laneWidth_ / 2 : 0;
    for (int i = 0; i < n; ++i) {
        const int left = b.left + horizontalOffset_ - 1 + i * (laneWidth_ + kGap);
        const int top = b.top + verticalOffset_;
        images_[size_t(i)].rect = Rect{left, top, left + laneWidth_ - 1, top + laneWidth_ - 1};
    }
}

// The marking left of a picture whose left edge is at `left`.
void LanePane::paintDivider(RasterCanvas& canvas, uint32_t kind, int left, int top) const {
    const int bottom = top + laneWidth_ - 1;
    auto solid = [&](int x, int pen) {
        canvas.penWidth = pen;
        canvas.drawLine(x, top, x, bottom, true);
    };
    // Thickness comes from adjacent one-pixel lines: a pen of 3 at L - 3 fills L - 3 to L - 1.
    auto dashed = [&](int x, int pen) {
        canvas.penWidth = 1;
        canvas.dashPattern = RasterCanvas::kDefaultDashPattern;
        for (int i = 0; i < pen; ++i) canvas.drawPatternLine(x + i, top, x + i, bottom);
    };
    const int L = left;
    // Kinds without a case, 0 among them, draw nothing.
    switch (kind) {
        case 1:
            dashed(L - 2, 1);
            break;
        case 2:
            solid(L - 1, 1);
            solid(L - 3, 1);
            break;
        case 3:
        case 7:
        case 12:
            solid(L - 2, 1);
            break;
        case 4:
            solid(L - 1, 1);
            dashed(L - 3, 1);
            break;
        case 5:
            dashed(L - 1, 1);
            canvas.drawThinLine(L - 3, top, L - 3, bottom);
            break;
        case 6:
        case 9:
            dashed(L - 3, 3);
            break;
        case 8:
            solid(L, 1);
            solid(L - 4, 1);
            dashed(L - 3, 3);
            break;
        case 10:
            solid(L - 2, 3);
            break;
        case 11:
            dashed(L - 1, 1);
            dashed(L - 3, 1);
            break;
        default:
            break;
    }
    canvas.penWidth = 1;
}

void LanePane::paintShapes(RasterCanvas& canvas, const LaneImage& image, uint32_t set, uint32_t colour) const {
    for (int element = 0; element < kShapeCount; ++element) {
        if ((set & (1u << element)) == 0) continue;
        const bool uTurn = element == kUTurnLeftShape || element == kUTurnRightShape;
        // Stays -1 for the u-turns, which have a shape of their own and no entry in kArrowShapes.
        int angle = -1;
        if (!uTurn) {
            for (const ArrowShapes& a : kArrowShapes) {
                if (std::find(std::begin(a.element), std::end(a.element), element) != std::end(a.element))
                    angle = a.angle;
            }
        }
        // An oncoming lane is drawn upside down; the right u-turn is the left one turned about.
        const int turn = int(image.rotation) + (element == kUTurnRightShape ? 180 : 0);
        // A slight left arrow in an oncoming lane gets (315 + 180) % 360 = 135. A left u-turn in
        // an upright lane keeps -1.
        canvas.shapeAngle = angle < 0 && turn == 0 ? -1 : ((angle < 0 ? 0 : angle) + turn) % 360;
        canvas.overrideColour = colour;
        canvas.colourOverrideOff = 0;  // each shape drawn turns the override off
        const Rect r = shapeRect(image.rect, element);
        drawShapeIn(canvas, builtinShape(uTurn ? BuiltinShape::ManeuverUTurn : BuiltinShape::ManeuverAhead), r.left,
                    r.top, r.right, r.bottom);
    }
    // Restored so that later drawing on this canvas is neither turned nor recoloured.
    canvas.shapeAngle = -1;
    canvas.colourOverrideOff = 1;
}

void LanePane::paint(RasterCanvas& canvas) {
    if (guidance_ == nullptr || laneWidth_ <= 0) return;
    const UIScheme& scheme = UIScheme::current();
    if (variant_ == kMapScreen) {
        canvas.fillMode = RasterCanvas::kSolid;
        canvas.penWidth = 0;
        canvas.setFillColor(scheme.RoundPaneBackgroundColor);
        // The background follows the row of pictures in width but fills the pane's whole height.
        canvas.drawRoundRect(bounds_.left + horizontalOffset_ - 1, bounds_.top, bounds_.right - horizontalOffset_ + 1,
                             bounds_.bottom, 5, 5, 5, 5, false);
        canvas.setStrokeColor(scheme.InfolaneDividerColor);
        for (const LaneImage& image : images_) paintDivider(canvas, image.leftDivider, image.rect.left, image.rect.top);
    }
    const uint32_t active = variant_ == kMapScreen ? scheme.InfolaneActiveShapeColor1 : activeColour;
    // Inactive arrows first, so that the active ones lie on top.
    for (const LaneImage& image : images_)
        paintShapes(canvas, image, image.inactiveSet, scheme.InfolaneInactiveShapeColor);
    for (const LaneImage& image : images_) paintShapes(canvas, image, image.activeSet, active);
}

}  // namespace korvel
