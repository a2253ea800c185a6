/*
 * Shows the next maneuver as a picture above a distance caption. setManeuver turns a record into a
 * picture, an exit number and caption texts, and layout divides the panel into picture, separator
 * and caption. The base panel's background is painted first, then the frame and separator over it,
 * using the rectangles layout stored, so layout has to run before the first paint. A tap is passed
 * as a command to the component at the root of the element tree.
 */
#include "screens/map/ManeuverWidget.h"

#include "screens/map/ManeuverIcon.h"

#include "core/text/DistanceText.h"
#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/canvas/Shape.h"
#include "navigation/routing/TurnCode.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/elements/ShapeElement.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstring>

namespace korvel {
namespace {

std::string unitText(int id) {
    return presentString(id, 6);
}

}  // namespace

// The square is filled before anything else, so an old picture is wiped even when the new maneuver
// has none. In that case the exit number is not drawn either. The number stands two pixels right
// of the centre at 40 % of the width: a square of 100 pixels gives it a size of 40.
void ManeuverIconElement::paint(RasterCanvas& canvas) {
    const Rect& b = bounds_;
    canvas.setFillColor(UIScheme::current().NavigationBarBackgroundFromGradColor);
    canvas.fillRect(b.left, b.top, b.right, b.bottom);
    if (picture == nullptr) return;
    drawShapeIn(canvas, *picture, b.left, b.top, b.right, b.bottom);
    if (exitText.empty()) return;
    drawCentredText(canvas, exitText.c_str(), (b.left + b.right) / 2 + 2, (b.top + b.bottom) / 2,
                    (b.right - b.left + 1) * 40 / 100, UIScheme::current().ManeuverNumberColor, true, true);
}

// The default picture function passes an empty name, so the picture comes from the maneuver word
// alone. An owner may replace it, or clear it, which leaves the panel without a picture.
ManeuverWidget::ManeuverWidget()
    : pictureOf([](const ManeuverRecord& record, bool flag) { return maneuverIcon(record[0], {}, flag); }),
      caption_(std::make_unique<TwoLineCaption>()) {
    setFlag(kFlagOpaque, true);
    radii[0] = radii[1] = radii[2] = radii[3] = 0;
    insetRight = insetBottom = 2;
    addChild(&icon_);
    addChild(&captionWidget_);
    const UIScheme& scheme = UIScheme::current();
    caption_->first.textColour = scheme.ManeuverWidgetTextForeColor;
    caption_->second.textColour = scheme.ManeuverWidgetUnitForeColor;
    captionWidget_.firstLine.centred = captionWidget_.secondLine.centred = true;
    captionWidget_.setCaption(*caption_);
}

// The lines let go of their owner while all members still exist, before the members are destroyed
// in reverse order of declaration.
ManeuverWidget::~ManeuverWidget() {
    captionWidget_.firstLine.setOwner(nullptr);
    captionWidget_.secondLine.setOwner(nullptr);
}

ManeuverWidget::DistanceText ManeuverWidget::distanceText(uint32_t metres, const std::string& distanceUnits,
                                                          int32_t language) {
    DistanceParts parts = distanceParts(metres, distanceUnits, language);
    return {std::move(parts.value), UnitText(parts.unitWord)};
}

void ManeuverWidget::setManeuver(const ManeuverRecord& record, bool flag, uint32_t metres) {
    const Shape* picture = pictureOf ? pictureOf(record, flag) : nullptr;
    // Compared before the new pointer is stored, since afterwards the two would always be equal.
    // The flag describes the latest call only.
    pictureChanged_ = picture != icon_.picture;
    icon_.picture = picture;
    icon_.exitText.clear();
    const uint32_t word = record[0];
    // The exit number is the low four bits of the top byte, 1 to 15, and counts only when bits 8
    // to 15 hold the Roundabout direction. A top byte of 0x03 shows "3", while 0x10 leaves the
    // number empty.
    const uint32_t exit = (word >> 24) & 0xF;
    if ((word >> 24) != 0 && ((word >> 8) & 0xFF) == ManeuverDirection::Roundabout && exit > 0)
        icon_.exitText = safeFormat("%d", {int(exit)});
    distance_ = metres;
    if (caption_) {
        const DistanceText text =
            distanceText(metres, toolkitEnvironment().distanceUnits(), toolkitEnvironment().language());
        // A distance of zero shows dashes instead of "0", but its unit is still set.
        caption_->first.setText(metres < 1 ? "---" : text.value.c_str());
        caption_->second.setText(unitText(text.unit).c_str());
        caption_->first.secondText = "---";
        caption_->second.secondText = "--";
        caption_->first.thirdText = "##";
        // Notified only after all the texts of both lines are in place.
        caption_->first.notifyMembers();
        caption_->second.notifyMembers();
    }
    invalidate();
}

void ManeuverWidget::handlePointer(int kind, PointerEvent& /*event*/) {
    if (kind != kPointerRelease) return;
    UIElement* top = root();
    // The cast also covers an element without a root: a null pointer stays null and the tap is
    // dropped.
    if (auto* dialog = dynamic_cast<UIComponent*>(top); dialog != nullptr)
        dialog->handleEvent(kEventKindKeyUp, kTapCommand);
}

// A square panel of 200 pixels at the origin, with a border of 2 and no radii, has a pad of 5, a
// space of 193 and a margin of 12. The separator gets 19 pixels and the caption 48, which leaves a
// picture of 102. The caption then starts at 146, the separator at 127 and the picture at (49,
// 12).
void ManeuverWidget::layout(const Rect& rect, RasterCanvas& /*canvas*/) {
    setBounds(rect);
    resetRegions();
    const int b = borderWidth;
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    const int thirdRadius = radii[3];
    const int pad = thirdRadius / 2 >= 6 ? thirdRadius / 2 : 5;
    const int space = rect.bottom - b - rect.top - pad + 1;
    const int margin = std::min(width, height) * 5 / 100 + b;
    const int separatorHeight = std::max(space * 10 / 100, 10);
    const int captionHeight = space * 25 / 100;
    const int side = std::min(space - separatorHeight - captionHeight - 2 * margin, width - 2 * margin + 1);
    const int captionTop = rect.bottom - captionHeight - pad;
    captionWidget_.setBounds(rect.left + margin, captionTop, rect.right - margin, rect.bottom - pad);
    layoutCaptionLines(Rect{rect.left + margin, captionTop, rect.right - margin, rect.bottom - pad});
    separator_ = Rect{rect.left + margin, captionTop - separatorHeight, rect.right - margin, captionTop - 1};
    const int above = separator_.top - rect.top;
    const int pictureLeft = rect.left + (width - side) / 2;
    const int pictureTop = rect.top + (above - side) / 2;
    icon_.setBounds(pictureLeft, pictureTop, pictureLeft + side - 1, pictureTop + side - 1);
    // The left edge lies a border's width outside the panel, and so does the top edge when
    // radii[1] is zero. paintBackground clips to the bounds, which cuts what is drawn out there.
    frame_ = Rect{rect.left - b, radii[1] == 0 ? rect.top - b : rect.top, rect.right - b / 2, rect.bottom - b / 2};
    if (radii[1] != 0) insetTop = b;
}

// The distance above its unit; where two lines would be too low to read
// (small screens), the distance beside its unit over the whole height.
void ManeuverWidget::layoutCaptionLines(const Rect& caption) {
    TextLabel& value = captionWidget_.firstLine;
    TextLabel& unit = captionWidget_.secondLine;
    // The lines take their text size from their new height.
    value.fontSize = unit.fontSize = 0;
    const int height = caption.bottom - caption.top + 1;
    // A caption of 48 pixels gives two lines of 24. At 31 half the height is 15, below the
    // minimum, so the value takes the left three fifths and the unit the rest: 60 and 40 of 100
    // pixels.
    if (height / 2 >= kMinCaptionLine) {
        const int middle = caption.top + height / 2;
        value.setBounds(caption.left, caption.top, caption.right, middle - 1);
        unit.setBounds(caption.left, middle, caption.right, caption.bottom);
        return;
    }
    const int split = caption.left + (caption.right - caption.left + 1) * 3 / 5;
    value.setBounds(caption.left, caption.top, split - 1, caption.bottom);
    unit.setBounds(split, caption.top, caption.right, caption.bottom);
}

void ManeuverWidget::paintBackground(RasterCanvas& canvas) {
    OverlayPanel::paintBackground(canvas);
    const UIScheme& scheme = UIScheme::current();
    const ClipRect previous = canvas.clipRect();
    clipToBounds(canvas);
    canvas.setStrokeColor(scheme.MapDialogWidgetBorderColor);
    canvas.penWidth = std::max<int>(borderWidth, 1);
    // The frame is an outline only: a fill would take the canvas's last
    // fill colour over the gradient.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.drawRoundRect(frame_.left, frame_.top, frame_.right, frame_.bottom, radii[0], radii[1], radii[3], radii[2],
                         true);
    // Solid filling and the former clip are put back here, since the canvas is shared with
    // whatever paints next.
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setClipRect(previous);
    // A black line directly above a coloured one makes a groove: for a separator from 127 to 145
    // they lie at 135 and 136.
    const int middle = (separator_.top + separator_.bottom) / 2;
    canvas.penWidth = 1;
    canvas.setStrokeColor(0xFF000000);
    canvas.drawLine(separator_.left, middle - 1, separator_.right, middle - 1, false);
    canvas.setStrokeColor(scheme.NavInfoTogglerStackSeparatorColor);
    canvas.drawLine(separator_.left, middle, separator_.right, middle, false);
}

}  // namespace korvel
