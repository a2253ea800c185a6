/*
 * Draws a record as a button row with a resting and a pressed look. bindItem stores the icon step
 * and font, loadImages picks the picture, and setBounds then works out both sets of positions from
 * the loaded picture's size, so it has to follow the other two. hitTest and handlePointer pass
 * pointer input to handleEvent, which sets or clears the pressed flag, and paint chooses the
 * colours and positions by that flag.
 */
#include "ui/rows/RowButtonRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/elements/UiPaint.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/RowGeometry.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

UIRow* ButtonRowItem::createRow() {
    return new RowButtonRenderer(this);
}

RowButtonRenderer::RowButtonRenderer(ButtonRowItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    addChild(&titleLabel_);
    addChild(&subtitleLabel_);
}

RowButtonRenderer::~RowButtonRenderer() {
    releaseImages();
}

int RowButtonRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int minimumHeight) {
    iconSize_ = canvas.iconStep;
    penWidth_ = 2;
    font_ = rowFont(canvas);
    // Icon step 32 gives 32 + 7 + 6 = 45; step 24 gives only 35, so the floor of 38 applies unless
    // minimumHeight is larger.
    rowHeight = std::max({38, iconSize_ + (iconSize_ + 4) * 20 / 100 + 6, minimumHeight});
    return rowHeight;
}

void RowButtonRenderer::loadImages() {
    // The record's own picture is tried first; if it fails to load, ownImage_ stays false and the
    // named icon is used instead. releaseImages relies on this flag.
    ownImage_ = item_->tag == kOwnImageTag && !item_->imagePath.empty() && icon_.loadNamed(item_->imagePath);
    if (!ownImage_ && !item_->iconName.empty()) {
        icon_.loadNamed(sizedIconName(item_->iconFolder, iconSize_, item_->iconName));
    }
}

void RowButtonRenderer::releaseImages() {
    const bool deleted = icon_.release();
    // The record's own picture is gone from the cache: it must be loaded again.
    if (ownImage_ && deleted) item_->setTag(1);
    ownImage_ = false;
}

void RowButtonRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const bool rtl = toolkitEnvironment().rightToLeft();
    setFlag(kFlagRightToLeft, rtl);
    UIElement::setBounds(left, top, right, bottom);
    const int h = bottom - top + 1;
    const int w = right - left + 1;
    margin_ = std::max(5, h * 5 / 100);
    const int m = margin_;
    // Half of the 10 % left free in width and of the 20 % left free in height: a row 240 by 50
    // gets 12 pixels at each side and 5 above the button.
    const int gx = (w - w * 90 / 100) / 2;
    const int gy = (h * 20 / 100) / 2;
    button_ = {left + gx, top + gy, right - gx, top + h - gy};

    const bool hasIcon = static_cast<bool>(icon_);
    const int iw = hasIcon ? icon_.width() : 0;
    const int ih = hasIcon ? icon_.height() : 0;
    if (hasIcon) {
        iconAt_ = {rtl ? button_.right - iw - m : button_.left + m,
                   button_.top + (button_.bottom - button_.top + 1) / 2 - ih / 2};
    } else {
        iconAt_ = {button_.left, button_.top};
    }
    const int textLeft = rtl ? button_.left + m : iconAt_.x + (hasIcon ? iw : penWidth_) + m;
    const int textRight = rtl ? (hasIcon ? iconAt_.x : button_.right) - m : button_.right - m;

    const uint32_t colour = UIScheme::current().RowButtonTextColor;
    if (!item_->subtitle.empty()) {
        // For a button from y 5 to 45, mid is 25: the title takes 5 to 24 at font size 16, the
        // subtitle 26 to 43 at size 14.
        const int mid = (button_.top + button_.bottom) / 2;
        titleRect_ = {textLeft, button_.top, textRight, mid - 1};
        subtitleRect_ = {textLeft, mid + 1, textRight, button_.bottom - 2};
        showRowText(titleLabel_, item_->title, font_, (mid - button_.top) * 80 / 100, colour, titleRect_);
        showRowText(subtitleLabel_, item_->subtitle, font_, (subtitleRect_.bottom - subtitleRect_.top + 1) * 80 / 100,
                    colour, subtitleRect_);
    } else {
        titleRect_ = {textLeft, button_.top, textRight, button_.bottom - 2};
        subtitleRect_ = {};
        showRowText(titleLabel_, item_->title, font_, iconSize_ * 50 / 100, colour, titleRect_);
        // paint skips a hidden subtitle; showRowText makes it visible again once the record has
        // one.
        subtitleLabel_.setFlag(kFlagVisible, false);
    }
    titleLabel_.setFlag(kFlagSelected, hasFlag(kFlagSelected));
    subtitleLabel_.setFlag(kFlagSelected, hasFlag(kFlagSelected));

    const int shift = rtl ? -2 : 2;
    iconPressedAt_ = {iconAt_.x + shift, iconAt_.y + 2};
    // Moves only the top and the starting edge, so a pressed text never reaches beyond its resting
    // rectangle. The icon moves as a whole.
    auto pressedOf = [rtl](Rect r) {
        r.top += 2;
        if (rtl) {
            r.right -= 2;
        } else {
            r.left += 2;
        }
        return r;
    };
    titlePressed_ = pressedOf(titleRect_);
    subtitlePressed_ = pressedOf(subtitleRect_);
}

bool RowButtonRenderer::onButton(const PointerEvent& event) const {
    // This tests the row's enabled flag, while handleEvent tests the record's own field: a press
    // through hitTest needs both.
    return hasFlag(kFlagEnabled) && button_.contains({event.x, event.y});
}

int RowButtonRenderer::hitTest(int kind, const PointerEvent& event) {
    const bool on = onButton(event);
    // Ends the press but returns 0 even though the pointer is on the button, so the caller sees no
    // hit.
    if (kind == kPointerCancel && on) {
        handleEvent(kEventKindKeyUp, 0);
        return 0;
    }
    handleEvent(kind == kPointerRelease ? kEventKindKeyUp : kEventKindKeyDown, on ? 1 : 0);
    return on ? 1 : 0;
}

void RowButtonRenderer::handleEvent(int kind, intptr_t on) {
    if (item_->enabled == 0) return;
    if (kind == kEventKindKeyDown && on != 0) {
        setPressed(true);
        invalidate();
    } else if (kind == kEventKindKeyUp) {
        // Clears the press whatever the code is, so a release beside the button also ends it.
        setPressed(false);
        invalidate();
    }
}

void RowButtonRenderer::handlePointer(int kind, PointerEvent& event) {
    if (kind == kPointerPress && button_.contains({event.x, event.y})) handleEvent(kEventKindKeyDown, 1);
}

void RowButtonRenderer::paint(RasterCanvas& canvas) {
    // A row that lost the selection must not stay pressed; this comes before the flag is read for
    // drawing.
    if (!hasFlag(kFlagSelected)) setPressed(false);
    const bool down = hasFlag(kFlagPressed);
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    const UIScheme& scheme = UIScheme::current();
    const int m = margin_;
    fillVerticalGradient(canvas, gradient_, button_,
                         down ? scheme.RowButtonPressedBackgroundFromColor : scheme.RowButtonFromColor,
                         down ? scheme.RowButtonPressedBackgroundToColor : scheme.RowButtonToColor, m, m, m, m);
    // Without a fill, the outline leaves the gradient just painted visible.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = std::max(1, penWidth_);
    canvas.setStrokeColor(hasFlag(kFlagSelected) ? scheme.RowButtonFocusedBorderColor : scheme.RowButtonBorderColor);
    canvas.drawRoundRect(button_.left, button_.top, button_.right, button_.bottom, m, m, m, m, true);
    canvas.fillMode = RasterCanvas::kSolid;
    const UIPoint iconAt = down ? iconPressedAt_ : iconAt_;
    drawRowImage(canvas, icon_, iconAt.x, iconAt.y, false);
    // Chosen at each paint, so a change of the record's enabled field shows without a new layout.
    const uint32_t colour = item_->enabled != 0 ? scheme.RowButtonTextColor : scheme.RowButtonDisabledTextColor;
    titleLabel_.colour = colour;
    subtitleLabel_.colour = colour;
    titleLabel_.setBounds(down ? titlePressed_ : titleRect_);
    titleLabel_.paint(canvas);
    if (subtitleLabel_.isVisible()) {
        subtitleLabel_.setBounds(down ? subtitlePressed_ : subtitleRect_);
        subtitleLabel_.paint(canvas);
    }
}

}  // namespace korvel
