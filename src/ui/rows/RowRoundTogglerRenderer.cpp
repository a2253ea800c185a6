/*
 * Draws a record as a title and value area beside a minus and a plus part, and steps the record
 * when one of these is released. bindItem stores the icon step and font that setBounds needs to
 * split the row into the three rectangles. Pointer positions are looked up in those rectangles and
 * sent as zones to handleEvent, which marks the pressed part or steps the record. paint reads
 * those marks and asks the record for its current text again, so a step shows without a new
 * layout.
 */
#include "ui/rows/RowRoundTogglerRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/UiPaint.h"
#include "ui/rows/RowGeometry.h"
#include "ui/rows/TogglerRowItem.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <optional>

namespace korvel {
namespace {

// Indexes into pressed_; handleEvent fills the array in this order.
enum Part { kTitle = 0, kMinus = 1, kPlus = 2 };

// Rounded corners of a part: (top-left, top-right, bottom-right, bottom-left).
struct Corners {
    int tl, tr, br, bl;
};

}  // namespace

RowRoundTogglerRenderer::RowRoundTogglerRenderer(TogglerRowItem* item) : item_(item) {
    setFlag(kFlagSelected, false);
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    minusGlyph_.shape = &builtinShape(BuiltinShape::Minus);
    plusGlyph_.shape = &builtinShape(BuiltinShape::Plus);
    addChild(&titleLabel_);
    addChild(&valueLabel_);
}

int RowRoundTogglerRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int minimumHeight) {
    iconSize_ = canvas.iconStep;
    font_ = rowFont(canvas);
    // Icon step 32 gives 32 + 7 + 4 = 43; step 24 gives 33, below the floor of 38.
    const int h = iconSize_ + (iconSize_ + 4) * 20 / 100 + 4;
    rowHeight = std::max({38, h, minimumHeight});
    return rowHeight;
}

void RowRoundTogglerRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
    UIElement::setBounds(left, top, right, bottom);
    const int h = bottom - top + 1;
    const int w = right - left + 1;
    margin_ = std::max(5, h * 5 / 100);
    const int gx = (w - w * 90 / 100) / 2;
    const int gy = (h * 20 / 100) / 2;
    area_ = {left + gx, top + gy, right - gx, top + h - gy};
    const int m = margin_;
    const int s = iconSize_;
    if (hasFlag(kFlagRightToLeft)) {
        plus_ = {area_.left, area_.top, area_.left + m + s, area_.bottom};
        minus_ = {plus_.right + 1, area_.top, plus_.right + m + s + 2, area_.bottom};
        title_ = {minus_.right + 1, area_.top, area_.right, area_.bottom};
    } else {
        // The parts are cut from the outer end inwards and share no pixel column. With x from 0 to
        // 239, height 50 and icon step 24, the area spans 12 to 227, plus_ 198 to 227, minus_ 167
        // to 197 and title_ 12 to 166.
        plus_ = {area_.right - m - s, area_.top, area_.right, area_.bottom};
        minus_ = {plus_.left - m - s - 2, area_.top, plus_.left - 1, area_.bottom};
        title_ = {area_.left, area_.top, minus_.left - 1, area_.bottom};
    }
    const int y0 = area_.top + 1;
    // The value starts halfway down the area: for a row at top 0 with height 50, the title takes y
    // 6 to 25 and the value 26 to 44.
    const int ym = y0 + (h - 2 * gy + 1) / 2;
    const uint32_t colour = UIScheme::current().RowButtonTextColor;
    const int size = s * 50 / 100;
    showRowText(titleLabel_, item_->title, font_, size, colour, {title_.left + 2, y0, title_.right - 2, ym - 1});
    showRowText(valueLabel_, item_->currentText(), font_, size, colour,
                {title_.left + 2 + m, ym, title_.right - 2 - m, area_.bottom - 1});
}

int RowRoundTogglerRenderer::zoneAt(UIPoint point) const {
    if (minus_.contains(point)) return kZoneMinus;
    if (plus_.contains(point)) return kZonePlus;
    if (title_.contains(point)) return kZoneTitle;
    return kZoneNone;
}

// Swapping twice gives the zone back. hitTest and handlePointer swap minus and plus in a
// right-to-left row and handleEvent swaps them again, so a hit on minus_ still steps to the
// previous value. Dropping just one of the two swaps would make each button do the other's work.
// hitTest returns the zone swapped once.
int RowRoundTogglerRenderer::mirrored(int zone) const {
    if (!hasFlag(kFlagRightToLeft)) return zone;
    if (zone == kZoneMinus) return kZonePlus;
    if (zone == kZonePlus) return kZoneMinus;
    return zone;
}

bool RowRoundTogglerRenderer::pressed(int zone) const {
    switch (zone) {
        case kZoneTitle:
            return pressed_[kTitle];
        case kZoneMinus:
            return pressed_[kMinus];
        case kZonePlus:
            return pressed_[kPlus];
        default:
            return false;
    }
}

int RowRoundTogglerRenderer::hitTest(int kind, const PointerEvent& event) {
    // A disabled row reports no zone, yet a release is still passed on below so that the pressed
    // look ends.
    const int zone = hasFlag(kFlagEnabled) ? mirrored(zoneAt({event.x, event.y})) : kZoneNone;
    if (kind == kPointerPress) {
        handleEvent(kEventKindKeyDown, zone);
    } else if (kind == kPointerRelease) {
        handleEvent(kEventKindKeyUp, zone);
    } else if (kind == kPointerCancel) {
        // With no zone, the key-up clears the pressed look without stepping the record.
        handleEvent(kEventKindKeyUp, kZoneNone);
    }
    return zone;
}

void RowRoundTogglerRenderer::handlePointer(int kind, PointerEvent& event) {
    if (kind != kPointerPress || item_->enabled == 0 || !hasFlag(kFlagEnabled)) return;
    handleEvent(kEventKindKeyDown, mirrored(zoneAt({event.x, event.y})));
}

void RowRoundTogglerRenderer::handleEvent(int kind, intptr_t code) {
    const int zone = mirrored(int(code));
    const bool enabled = item_->enabled != 0;
    if (kind == kEventKindKeyDown) {
        // An unknown zone or a disabled record leaves the pressed marks as they are.
        if (!enabled || (zone != kZoneMinus && zone != kZonePlus && zone != kZoneTitle)) return;
        // Replaces all three marks, so at most one part looks pressed.
        pressed_ = {zone == kZoneTitle, zone == kZoneMinus, zone == kZonePlus};
        UIElement::setPressed(true);
        invalidate();
        return;
    }
    if (kind != kEventKindKeyUp) return;
    // The zone of the release decides the step, not the part pressed before. The title steps
    // forward like plus, and a disabled record takes no step but still loses its pressed look.
    if (enabled && zone == kZoneMinus) item_->selectPrevious();
    if (enabled && (zone == kZonePlus || zone == kZoneTitle)) item_->selectNext();
    setPressed(false);
    invalidate();
}

void RowRoundTogglerRenderer::setPressed(bool on) {
    UIElement::setPressed(on);
    // The marks of the parts go with the element's own flag; the key-up path relies on this to
    // reset the faces.
    if (!on) clearPressed();
}

void RowRoundTogglerRenderer::paintParts(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const bool rtl = hasFlag(kFlagRightToLeft);
    const int m = margin_;
    // Only the outer ends are rounded: left for the title and right for plus, reversed in a
    // right-to-left row. The minus part lies between them and stays square.
    const Corners titleCorners = rtl ? Corners{0, m, m, 0} : Corners{m, 0, 0, m};
    const Corners plusCorners = rtl ? Corners{m, 0, 0, m} : Corners{0, m, m, 0};
    auto face = [&](const Rect& part, bool down, uint32_t from, uint32_t to, const Corners& c) {
        fillVerticalGradient(canvas, gradient_, part, down ? scheme.RowButtonPressedBackgroundFromColor : from,
                             down ? scheme.RowButtonPressedBackgroundToColor : to, c.tl, c.tr, c.br, c.bl);
    };
    face(title_, pressed_[kTitle], scheme.RowButtonFromColor, scheme.RowButtonToColor, titleCorners);
    face(minus_, pressed_[kMinus], scheme.RowButtonFromColor2, scheme.RowButtonToColor2, {0, 0, 0, 0});
    face(plus_, pressed_[kPlus], scheme.RowButtonFromColor2, scheme.RowButtonToColor2, plusCorners);

    const bool focused = hasFlag(kFlagSelected);
    // The outlines are drawn unfilled, or they would cover the gradients.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = 2;
    const Rect titleOutline = rtl ? Rect{minus_.right, area_.top, area_.right, area_.bottom}
                                  : Rect{area_.left, area_.top, minus_.left - 2, area_.bottom};
    // One outline surrounds minus and plus together; the separator below divides them.
    const Rect buttonsOutline = rtl ? Rect{plus_.left, area_.top, minus_.right - 2, area_.bottom}
                                    : Rect{minus_.left, area_.top, plus_.right, area_.bottom};
    canvas.setStrokeColor(focused ? scheme.RowButtonFocusedBorderColor : scheme.RowButtonBorderColor);
    canvas.drawRoundRect(titleOutline.left, titleOutline.top, titleOutline.right, titleOutline.bottom, titleCorners.tl,
                         titleCorners.tr, titleCorners.br, titleCorners.bl, true);
    canvas.setStrokeColor(focused ? scheme.RowButtonFocusedBorderColor : scheme.RowButtonBorderColor2);
    canvas.drawRoundRect(buttonsOutline.left, buttonsOutline.top, buttonsOutline.right, buttonsOutline.bottom,
                         plusCorners.tl, plusCorners.tr, plusCorners.br, plusCorners.bl, true);
    const int separatorX = rtl ? minus_.left - 2 : minus_.right;
    // Equal left and right make this a vertical line, kept one pixel short of the part at both
    // ends.
    canvas.drawRect(separatorX, minus_.top + 1, separatorX, minus_.bottom - 1);
    canvas.fillMode = RasterCanvas::kSolid;
}

void RowRoundTogglerRenderer::paint(RasterCanvas& canvas) {
    // The faces are chosen by these marks, so a row that lost the selection is drawn unpressed.
    if (!hasFlag(kFlagSelected)) clearPressed();
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    paintParts(canvas);
    const UIScheme& scheme = UIScheme::current();
    const uint32_t colour = item_->enabled != 0 ? scheme.RowButtonTextColor : scheme.RowButtonDisabledTextColor;
    titleLabel_.colour = colour;
    valueLabel_.colour = colour;
    titleLabel_.paint(canvas);
    // A step changes the record but does not call setBounds, so the text is compared here and
    // replaced only if it differs.
    const std::string value = item_->currentText();
    if (!valueLabel_.text() || *valueLabel_.text() != value) valueLabel_.setText(value.c_str());
    if (item_->showValue != 0) {
        valueLabel_.paint(canvas);
        valueLabel_.setFlag(kFlagDirty, false);
    }
    auto centred = [](ShapeIconElement& glyph, const Rect& part, int w, int h) {
        // Centres a w by h box on the part: for x from 167 to 197 and w 9, the centre is 182 and
        // the glyph spans 178 to 187.
        const int cx = (part.left + part.right) / 2;
        const int cy = (part.top + part.bottom) / 2;
        glyph.setBounds(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    };
    // The minus bar is a tenth of the part high: the shape draws its bar in
    // the middle fifth of its box, so the box is half the part high (a box a
    // tenth high left a bar thinner than a pixel, which looked disabled).
    const int minusW = (minus_.right - minus_.left + 1) * 30 / 100;
    centred(minusGlyph_, minus_, minusW, (minus_.bottom - minus_.top + 1) * 50 / 100);
    // The side comes from the width alone, which keeps the plus square however high the row is.
    const int plusSide = (plus_.right - plus_.left + 1) * 30 / 100;
    centred(plusGlyph_, plus_, plusSide, plusSide);
    minusGlyph_.paint(canvas);
    plusGlyph_.paint(canvas);
}

UIRow* TogglerRowItem::createRow() {
    return new RowRoundTogglerRenderer(this);
}

}  // namespace korvel
