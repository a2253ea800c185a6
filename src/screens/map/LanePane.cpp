#include "screens/map/LanePane.h"

#include "graphics/canvas/RasterCanvas.h"
#include "navigation/guidance/JunctionLanes.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

// Each lane arrow as the straight arrow turned by an angle, or the u-turn.
struct ArrowDrawing {
    uint32_t bit;
    int angle;
};
constexpr ArrowDrawing kArrowDrawings[] = {
    {LaneArrowBit::Straight, 0},     {LaneArrowBit::SlightRight, 45}, {LaneArrowBit::Right, 90},
    {LaneArrowBit::SharpRight, 135}, {LaneArrowBit::SharpLeft, 225},  {LaneArrowBit::Left, 270},
    {LaneArrowBit::SlightLeft, 315}, {LaneArrowBit::UTurnLeft, -1},   {LaneArrowBit::UTurnRight, -1},
};

}  // namespace

bool LanePane::buildLaneImages(const std::vector<uint8_t>* arrowCodes, uint32_t maneuverArrows, bool usedByRoute) {
    images_.clear();
    if (arrowCodes == nullptr || arrowCodes->empty()) return false;
    for (uint8_t code : *arrowCodes) {
        LaneImage image;
        image.arrows = laneArrowBits(code);
        if (image.arrows == 0)
            image.arrows = usedByRoute && maneuverArrows != 0 ? maneuverArrows : LaneArrowBit::Straight;
        if (usedByRoute) image.active = image.arrows & maneuverArrows;
        images_.push_back(image);
    }
    layout();
    return true;
}

void LanePane::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    layout();
}

void LanePane::layout() {
    const int n = int(images_.size());
    const Rect& b = bounds_;
    if (n == 0 || b.right < b.left || b.bottom < b.top) return;
    const int width = b.right - b.left + 1, height = b.bottom - b.top + 1;
    laneWidth_ = std::max(std::min((width - kGap * (n - 1)) / n, height * 90 / 100), 0);
    verticalOffset_ = (b.bottom - b.top - laneWidth_ + 1) >> 1;
    const int total = kGap * (n - 1) + laneWidth_ * n;
    horizontalOffset_ = (b.right - b.left - total + 2) >> 1;
    for (int i = 0; i < n; ++i) {
        const int left = b.left + horizontalOffset_ - 1 + i * (laneWidth_ + kGap);
        const int top = b.top + verticalOffset_;
        images_[size_t(i)].rect = Rect{left, top, left + laneWidth_ - 1, top + laneWidth_ - 1};
    }
}

void LanePane::paint(RasterCanvas& canvas) {
    if (laneWidth_ <= 0) return;
    const uint32_t inactive = UIScheme::current().InfolaneInactiveShapeColor;
    // Inactive arrows first, so that the active ones lie on top.
    for (bool activePass : {false, true}) {
        canvas.overrideColour = activePass ? activeColour : inactive;
        for (const LaneImage& image : images_) {
            const Rect& r = image.rect;
            for (const ArrowDrawing& arrow : kArrowDrawings) {
                if ((image.arrows & arrow.bit) == 0 || ((image.active & arrow.bit) != 0) != activePass) continue;
                const bool uTurn = arrow.angle < 0;
                canvas.shapeAngle = uTurn ? -1 : arrow.angle;
                const Shape& shape = builtinShape(uTurn ? BuiltinShape::ManeuverUTurn : BuiltinShape::ManeuverAhead);
                canvas.colourOverrideOff = 0;  // each shape drawn turns the override off
                drawShapeIn(canvas, shape, r.left, r.top, r.right, r.bottom);
            }
        }
    }
    canvas.shapeAngle = -1;
    canvas.colourOverrideOff = 1;
}

}  // namespace korvel
