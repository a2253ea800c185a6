/*
 * Animates a block that bounces between the ends of a bar. setBounds derives the block and its
 * step from the bar's size, onTick shifts the block and asks for a repaint, and paint draws the
 * frame and then the block. Ticks arrive because setParent registers the bar as a receiver, and
 * the registration is undone when the parent changes or the bar is destroyed.
 */
#include "ui/elements/UnknownProgressBar.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

UnknownProgressBar::UnknownProgressBar()
    : background_(UIScheme::current().UnknownProgressBarBackgroundColor),
      outline_(UIScheme::current().ProgressBarBackgroundColor),
      from_(UIScheme::current().UnknownProgressBarFromColor),
      to_(UIScheme::current().UnknownProgressBarToColor) {
    clock_.start();
}

UnknownProgressBar::~UnknownProgressBar() {
    if (parent_ != nullptr) parent_->unregisterEvent(this);
}

void UnknownProgressBar::setParent(UIComponent* parent) {
    // This has to come before the base call, while parent_ still names the old parent whose list
    // holds this bar.
    if (parent_ != nullptr && parent != parent_) parent_->unregisterEvent(this);
    UIComponent::setParent(parent);
    registerEvent(this);
}

void UnknownProgressBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIComponent::setBounds(left, top, right, bottom);
    penWidth = 2;
    const int w = right - left + 1;
    // The block is 35 % of the bar wide and a step is a tenth of the block. A bar from 0 to 199
    // has w = 200, so the block runs from 2 to 72 and, being 71 pixels wide, moves by 7.
    block_ = {left + 2, top + 2, left + 2 + w * 35 / 100, bottom - 2};
    step_ = (block_.right - block_.left + 1) * 10 / 100;
    bar_ = bounds_;
}

void UnknownProgressBar::onTick() {
    if (!isVisible()) return;
    elapsed += clock_.lap() / 1000;
    if (interval > 100) interval = 100;
    // Ticks that come too early just add to elapsed. With the default interval of 0 the block
    // moves on every tick while visible.
    if (elapsed < interval) return;
    int move = step_;
    if (block_.right + move > bar_.right) move = bar_.right - block_.right;
    if (block_.left + move < bar_.left) move = bar_.left - block_.left;
    block_.left += move;
    block_.right += move;
    // The direction flips as soon as the next step would reach the right end or pass the left one.
    // In a bar from 0 to 199 with step 7, the block turns when its right edge is at 198, since 198
    // + 7 >= 199.
    if (block_.right + step_ >= bar_.right || block_.left + step_ < bar_.left) step_ = -step_;
    invalidate();
    elapsed = 0;
}

void UnknownProgressBar::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    const ClipRect savedClip = canvas.clipRect();
    auto frame = [&] {
        canvas.setAntialias(true);
        canvas.setFillColor(background_);
        canvas.setStrokeColor(outline_);
        canvas.penWidth = std::max(1, penWidth);
        canvas.drawRoundRect(bar_.left, bar_.top, bar_.right, bar_.bottom, 0, 0, 0, 0, true);
    };
    // The first paint shows the bare frame and leaves the clip untouched; the block appears from
    // the second paint on.
    if (firstPaint_) {
        firstPaint_ = false;
        frame();
        return;
    }
    // Rect edges are inclusive, hence the + 1 before comparing with the canvas's width and height.
    canvas.setClipRect(ClipRect{std::max(bar_.left, 0), std::max(bar_.top, 0), std::min(bar_.right + 1, canvas.width()),
                                std::min(bar_.bottom + 1, canvas.height())});
    frame();
    const int m = (block_.left + block_.right) / 2;
    const int r = penWidth;
    canvas.fillMode = RasterCanvas::kFillGradient;
    // The block is painted as two halves that meet at m, both starting there with from_ and fading
    // to to_ at the outer ends. For a block from 2 to 72, m is 37.
    leftGradient_.set(m, block_.top, from_, block_.left, block_.top, to_, true);
    canvas.gradient = &leftGradient_;
    canvas.drawRoundRect(block_.left, block_.top, m, block_.bottom, r, 0, 0, r, false);
    rightGradient_.set(m, block_.top, from_, block_.right, block_.top, to_, true);
    canvas.gradient = &rightGradient_;
    canvas.drawRoundRect(m, block_.top, block_.right, block_.bottom, 0, r, r, 0, false);
    // The canvas was pointing at gradients that are members of this bar, so the pointer is cleared
    // before anyone else paints.
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setClipRect(savedClip);
}

}  // namespace korvel
