#include "screens/route/RoadBookRowRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "mapdata/RouteSegment.h"
#include "screens/map/ManeuverIcon.h"
#include "screens/route/RouteRowSupport.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr uint32_t kExitColour = 0xFFFF0000;
// The picture's distance from the row's top, the gap between the picture
// and the distance under it, and between the picture and the exit number.
constexpr int kPictureTop = 2;
constexpr int kDistanceGap = 4;
constexpr int kExitGap = 2;

// The width of a text in a font at its current size; 0 without a font.
int textWidthIn(Font* font, const char* text) {
    return font != nullptr ? font->textWidth(text, false, false) : 0;
}

}  // namespace

RoadBookRowRenderer::RoadBookRowRenderer(RoadBookEntry* entry) : entry_(entry) {
    for (TextLabel* label : {&distance_, &stretch_, &road_, &exit_}) addChild(label);
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
}

RoadBookRowRenderer::~RoadBookRowRenderer() {
    removeAllChildren();
}

int RoadBookRowRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    pictureSize_ = routePictureStep(canvas.iconSize);
    rowHeight = std::max(pictureSize_ + pictureSize_ * 3 / 4, standardHeight);
    Font* font = regularFace(&canvas, std::max(1, canvas.defaultFontSize / 2));
    for (TextLabel* label : {&distance_, &stretch_, &road_}) label->font = font;
    // The distance under the picture is written as large as its room
    // allows (seven tenths of it), so that it reads beside the road name.
    distance_.fontSize = std::max(1, (rowHeight - pictureSize_ - kDistanceGap - kPictureTop) * 70 / 100);
    distance_.centred = true;
    exit_.fontSize = std::max(1, pictureSize_ * 80 / 100);
    exit_.font = boldFace(&canvas, exit_.fontSize);
    // Every row has the same column: it holds the widest distance, and a
    // picture with a two-digit exit number beside it, so that no picture
    // is pushed out of the row at the left.
    const int exitWidth = textWidthIn(exit_.font, "99");
    exitWidth_ = textWidthIn(exit_.font, entry_->exitText.c_str());
    const int textWidth = textWidthIn(regularFace(&canvas, distance_.fontSize), "999 km");
    columnWidth_ = std::max({textWidth, pictureSize_ + 2, pictureSize_ + kExitGap + exitWidth});
    shape_ = entry_->isStart ? &builtinShape(BuiltinShape::Target)
                             : maneuverIcon(entry_->maneuverSegment->maneuver, {}, false);
    setLabelIfChanged(distance_, entry_->editionFormat ? std::string() : entry_->distanceText);
    setLabelIfChanged(road_, entry_->roadName);
    setLabelIfChanged(exit_, entry_->exitText);
    setLabelIfChanged(stretch_, entry_->editionFormat ? entry_->editionText : entry_->stretchText);
    return rowHeight;
}

void RoadBookRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int x0 = left + leftInset;
    const int height = bottom - top + 1;
    const int pictureTop = top + kPictureTop;
    int pictureLeft = x0 + (columnWidth_ - pictureSize_) / 2;
    if (!entry_->exitText.empty()) {
        // Picture and exit number side by side, centred together.
        const int together = pictureSize_ + kExitGap + exitWidth_;
        pictureLeft = x0 + std::max(0, (columnWidth_ - together) / 2);
        exit_.setBounds(pictureLeft + pictureSize_ + kExitGap, pictureTop, pictureLeft + together,
                        pictureTop + pictureSize_);
    } else {
        exit_.setBounds(0, 0, -1, -1);
    }
    picture_ = {pictureLeft, pictureTop, pictureLeft + pictureSize_ - 1, pictureTop + pictureSize_ - 1};
    distance_.setBounds(x0, picture_.bottom + kDistanceGap, x0 + columnWidth_, bottom);
    const int textLeft = x0 + columnWidth_ + 2;
    const int textRight = right - 2 - rightInset;
    const int split = top + height * 60 / 100;
    const int size = std::max(1, (right - left + 1 - columnWidth_ - 4) / 12);
    road_.fontSize = std::min(size, (split - top) * 70 / 100);
    stretch_.fontSize = std::min(size, (bottom - split) * 70 / 100);
    road_.setBounds(textLeft, top, textRight, split - 1);
    stretch_.setBounds(textLeft, split, textRight, bottom);
}

int RoadBookRowRenderer::hitTest(int kind, const PointerEvent& /*event*/) {
    return kind == kPointerRelease ? int(ENKey_Enter) : 0;
}

void RoadBookRowRenderer::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    const bool passed = !entry_->ahead;
    if (shape_ != nullptr) {
        // The maneuver pictures are white, as on the map's sign: they sit on
        // a plate of the header's colour to stand out from the light rows.
        if (!entry_->isStart) {
            canvas.setFillColor(UIScheme::current().HeaderBackgroundToGradColor);
            canvas.fillRect(picture_.left, picture_.top, picture_.right, picture_.bottom);
        }
        drawShapeIn(canvas, *shape_, picture_.left, picture_.top, picture_.right, picture_.bottom, passed);
    }
    const UIScheme& scheme = UIScheme::current();
    for (TextLabel* label : {&distance_, &stretch_, &road_}) {
        label->colour = passed ? scheme.ListRowGrayedTextColor : scheme.ListRowTextColor;
        label->paint(canvas);
    }
    exit_.colour = passed ? scheme.ListRowGrayedTextColor : kExitColour;
    if (!entry_->exitText.empty()) exit_.paint(canvas);
}

UIRow* RoadBookEntry::createRow() {
    return new RoadBookRowRenderer(this);
}

}  // namespace korvel
