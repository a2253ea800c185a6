/*
 * Draws one road of the avoidable roads list: an optional traffic picture, the name above the
 * length, and the tick box taken from the base row. Binding fixes the picture size, row height and
 * texts; setting the bounds then places everything around the box and picks the font sizes;
 * painting chooses colours from the item's current state. Binding must come first, as both the
 * picture's name and the layout use its size.
 */
#include "screens/route/RouteRoadRowRenderer.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/route/RouteRoadItem.h"
#include "screens/route/RouteRowSupport.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kInset = 4;

}  // namespace

RouteRoadRowRenderer::RouteRoadRowRenderer(RouteRoadItem* item) : GenericSelectionRowRenderer(item, true), road_(item) {
    // The base's one-line label gives way to the name and length labels.
    removeAllChildren();
    addChild(&name_);
    addChild(&length_);
}

RouteRoadRowRenderer::~RouteRoadRowRenderer() {
    // The labels are members of this object, so they leave the child list before they are
    // destroyed.
    removeAllChildren();
    releaseImages();
}

int RouteRoadRowRenderer::bindItem(RasterCanvas& canvas, int width, int standardHeight) {
    GenericSelectionRowRenderer::bindItem(canvas, width, standardHeight);
    pictureSize_ = routePictureStep(canvas.iconSize);
    // Replaces the height the base worked out: a picture of 32 gives a row of 48.
    rowHeight = pictureSize_ + pictureSize_ / 2;
    const int fontSize = std::max(1, canvas.defaultFontSize / 2);
    font_ = regularFace(&canvas, fontSize);
    for (TextLabel* label : {&name_, &length_}) {
        label->font = font_;
        label->fontSize = fontSize;
    }
    const MeasureText distance = routeDistance(road_->length);
    setLabelIfChanged(name_, road_->roadName);
    setLabelIfChanged(length_, safeFormat("%s %s", {distance.value, distance.unit}).substr(0, 18));
    return rowHeight;
}

void RouteRoadRowRenderer::loadImages() {
    if (!road_->trafficIconName.empty()) {
        // The file name contains pictureSize_, so the picture is loaded for the size bindItem last
        // chose.
        picture_.loadNamed(sizedIconName("favorites", pictureSize_, road_->trafficIconName));
    }
}

void RouteRoadRowRenderer::releaseImages() {
    picture_.release();
}

void RouteRoadRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // A driven road takes neither taps nor ticks.
    setFlag(kFlagEnabled, road_->enabled != 0 && road_->selectable != 0);
    // The base places the tick box, and the text edges below are measured from it, so this call
    // has to come first.
    GenericSelectionRowRenderer::setBounds(left, top, right, bottom);
    const bool flipped = hasFlag(kFlagRightToLeft);
    const Rect& box = box_.bounds();
    // A road without traffic still keeps the column when another road has some, so that the names
    // line up.
    const int column = road_->anyTraffic || !road_->trafficIconName.empty() ? pictureSize_ + kInset : 0;
    // Right below left marks an empty rectangle, for rows without a picture.
    pictureRect_ = {0, 0, -1, -1};
    if (!road_->trafficIconName.empty()) {
        const int pictureLeft = flipped ? right - kInset - pictureSize_ + 1 : left + kInset;
        // Bounds include their last pixel, hence the 1 added: a row from 0 to 47 with a picture of
        // 32 puts it at 8 to 39.
        const int pictureTop = top + (bottom - top + 1 - pictureSize_) / 2;
        pictureRect_ = {pictureLeft, pictureTop, pictureLeft + pictureSize_ - 1, pictureTop + pictureSize_ - 1};
    }
    // In a right-to-left row the sides swap: the box is left of the text and the picture column
    // right of it.
    const int textLeft = flipped ? box.right + kInset : left + kInset + column;
    const int textRight = flipped ? right - kInset - column : box.left - kInset;
    // The name gets the upper 60 percent. In a row from 0 to 47 the split is 28, so the name has 0
    // to 27 and the length 28 to 47. Their fonts may be 19 and 14 high, unless the width sets a
    // lower limit: a row 320 wide with a picture of 32 allows 23.
    const int split = top + (bottom - top + 1) * 60 / 100;
    const int size = std::max(1, (right - left + 1 - pictureSize_ - 4) / 12);
    name_.fontSize = std::max(1, std::min(size, (split - top) * 70 / 100));
    length_.fontSize = std::max(1, std::min(size, (bottom - split + 1) * 70 / 100));
    name_.setBounds(textLeft, top, textRight, split - 1);
    length_.setBounds(textLeft, split, textRight, bottom);
}

void RouteRoadRowRenderer::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    const UIScheme& scheme = UIScheme::current();
    const bool driven = road_->enabled == 0;
    // Driven is tested before ticked, so a passed road is grey whatever its tick.
    const uint32_t colour = driven            ? scheme.ListRowGrayedTextColor
                            : road_->ticked() ? scheme.ListRowDeleteTextColor
                                              : scheme.ListRowTextColor;
    for (TextLabel* label : {&name_, &length_}) {
        label->colour = colour;
        label->paint(canvas);
    }
    if (picture_) drawRowImage(canvas, picture_, pictureRect_.left, pictureRect_.top, driven);
    // The paint call above is UIRow's and not the direct base's, so the box is painted here.
    box_.paint(canvas);
}

}  // namespace korvel
