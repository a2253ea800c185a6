/*
 * Binding measures the texts, settles the row height and keeps the insets; setBounds turns those
 * into the icon, frame and text rectangles, and paint only draws them. The icon is loaded
 * separately, by the size that binding stored, so binding has to come first. Whether there is a
 * value decides between two columns and one in all three steps, so a changed value calls for a new
 * bind and layout.
 */
#include "ui/rows/EditableRowRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/rows/EditableRowItem.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

// Panes are measured without a height limit.
constexpr int kMeasureHeight = 0x3FFFFFFF;
// The label's share of the frame in two columns, in percent.
constexpr int kLabelPercent = 30;

// Touches only the middle bit; the pane's other alignment bits are kept.
void setMiddle(MarkupTextPane& pane, bool middle) {
    pane.align = middle ? (pane.align | kAlignMiddle) : (pane.align & ~uint32_t(kAlignMiddle));
}

}  // namespace

UIRow* EditableRowItem::createRow() {
    return new EditableRowRenderer(this);
}

EditableRowRenderer::EditableRowRenderer(EditableRowItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
}

EditableRowRenderer::~EditableRowRenderer() {
    releaseImages();
}

// A value that is set but empty counts as no value, so the label gets the whole frame.
bool EditableRowRenderer::twoColumns() const {
    return item_->value.has_value() && !item_->value->empty();
}

int EditableRowRenderer::bindItem(RasterCanvas& canvas, int width, int standardHeight) {
    const UIScheme& scheme = UIScheme::current();
    contentLeft_ = leftInset + kMargin;
    contentRight_ = width - rightInset - kMargin;
    iconSize_ = canvas.iconStep;
    const int textWidth = width - iconSize_;
    // For a width of 320 and an icon step of 40, the text width is 280 and the frame 252. The
    // label is then measured at 75 and the value at 252 - 10 - 75 = 167.
    const int frameWidth = textWidth * 90 / 100;
    const int labelFontSize = canvas.pointsToPixels(7);
    label_.attachCanvas(&canvas, regularFace(&canvas, canvas.pointsToPixels(6)), labelFontSize);
    label_.colour = scheme.ButtonTextColor;
    setMiddle(label_, true);
    value_.attachCanvas(&canvas, UIRow::rowFont(canvas), canvas.pointsToPixels(5));
    value_.colour = scheme.ButtonTextColor;
    // Emptied first because a row may be bound again: an old value would otherwise still count
    // towards the height in the one-column case.
    value_.setText("");
    label_.setText(item_->label ? item_->label->c_str() : "");
    if (twoColumns()) {
        const int labelWidth = frameWidth * kLabelPercent / 100;
        label_.setBounds(0, 0, labelWidth - 1, kMeasureHeight);
        value_.setText(item_->value->c_str());
        value_.setBounds(0, 0, frameWidth - 2 * kMargin - labelWidth - 1, kMeasureHeight);
    } else {
        label_.setBounds(0, 0, textWidth - 2 * kMargin - 1, kMeasureHeight);
    }
    // The line count and content heights are read next, so both panes need their lines broken at
    // the new widths first.
    label_.relayout();
    value_.relayout();
    // A wrapped value reads from the top, and its label beside it too.
    const bool wrapped = value_.lines().size() >= 2;
    setMiddle(value_, !wrapped);
    if (wrapped) setMiddle(label_, false);
    const int content = std::max(label_.contentHeight(), value_.contentHeight());
    // Text height is doubled because the frame takes only 80 percent of the row. Content of 30
    // gives 64, hence a frame of 51 with an inset of 6 above it, which still leaves space around
    // the text.
    rowHeight = std::max({2 * content + 4, iconSize_, standardHeight});
    const int frameHeight = rowHeight * 80 / 100;
    verticalInset_ = (rowHeight - frameHeight) / 2;
    frameInset_ = (textWidth - frameWidth) / 2;
    return rowHeight;
}

void EditableRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
    UIElement::setBounds(left, top, right, bottom);
    const bool mirrored = hasFlag(kFlagRightToLeft);
    const int cl = left + contentLeft_;
    const int cr = left + contentRight_;
    // The icon's place is kept while it loads, so the frame does not move.
    const int iconWidth = leadIcon_ ? leadIcon_.width() : iconSize_;
    const int iconHeight = leadIcon_ ? leadIcon_.height() : iconSize_;
    const int iconLeft = mirrored ? cr - iconWidth : cl;
    const int iconTop = top + (rowHeight - iconHeight) / 2;
    leadIconRect_ = {iconLeft, iconTop, iconLeft + iconWidth - 1, iconTop + iconHeight - 1};
    // The side with the icon gives up iconSize_ whatever the loaded picture measures. In the 320
    // example with no row insets and left at 0, the frame runs from 5 + 14 + 40 = 59 to 315 - 14 =
    // 301; mirrored, from 19 to 261.
    frame_ = {cl + frameInset_ + (mirrored ? 0 : iconSize_), top + verticalInset_,
              cr - frameInset_ - (mirrored ? iconSize_ : 0), bottom - verticalInset_};
    const Rect& f = frame_;
    if (!twoColumns()) {
        label_.setBounds(f.left + kMargin, f.top, f.right - kMargin + 1, f.bottom);
        return;
    }
    // The same share as when measuring, now taken from the real frame: 243 wide gives 72, so the
    // label spans 64 to 136 and the value 141 to 296.
    const int labelWidth = (f.right - f.left + 1) * kLabelPercent / 100;
    if (mirrored) {
        label_.setBounds(f.right - kMargin - labelWidth, f.top, f.right - kMargin, f.bottom);
        value_.setBounds(f.left + kMargin, f.top, label_.bounds().left - kMargin, f.bottom);
    } else {
        label_.setBounds(f.left + kMargin, f.top, f.left + kMargin + labelWidth, f.bottom);
        value_.setBounds(label_.bounds().right + kMargin, f.top, f.right - kMargin, f.bottom);
    }
}

int EditableRowRenderer::hitTest(int /*kind*/, const PointerEvent& event) {
    const bool inside = bounds_.contains({event.x, event.y});
    // Only a row that is already selected answers 1, so a tap on an unselected or locked one
    // yields 0.
    return hasFlag(kFlagSelected) && inside && item_->locked == 0 ? 1 : 0;
}

void EditableRowRenderer::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    const UIScheme& scheme = UIScheme::current();
    canvas.setAntialias(true);
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.strokeMode = RasterCanvas::kSolid;
    canvas.penWidth = 1;
    canvas.setStrokeColor(scheme.EditDataRowBorderColor);
    canvas.setFillColor(hasFlag(kFlagSelected) ? scheme.EditDataRowSelectedBackgroundColor
                                               : scheme.EditDataRowBackgroundColor);
    const Rect& f = frame_;
    canvas.drawRoundRect(f.left, f.top, f.right, f.bottom, kCornerRadius, kCornerRadius, kCornerRadius, kCornerRadius,
                         true);
    drawRowImage(canvas, leadIcon_, leadIconRect_.left, leadIconRect_.top, false);
    // Skipped in one column, where setBounds gives the value pane no new place.
    if (twoColumns()) value_.paint(canvas);
    label_.paint(canvas);
}

void EditableRowRenderer::loadImages() {
    // The lock state is read at load time, so a change to it shows only after the icon is loaded
    // again.
    leadIcon_.loadNamed(sizedIconName({}, iconSize_, item_->locked != 0 ? "forbidden" : "add"));
}

void EditableRowRenderer::releaseImages() {
    leadIcon_.release();
}

}  // namespace korvel
