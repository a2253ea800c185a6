/*
 * Places and draws a thumb that shows where a ScrollSource stands in its content. setBounds
 * measures the content, sizes the thumb and derives the track, which is the range the thumb's
 * centre may cover; setPosition then moves the thumb along it and decides visibility. The content
 * length is read only in setBounds, so changed content needs new bounds before setPosition can
 * reflect it.
 */
#include "ui/lists/ListPaneScrollBar.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/UIComponent.h"
#include "ui/lists/ScrollSource.h"

#include <algorithm>

namespace korvel {

namespace {
// The thumb's colour: red 18, green 31, blue 40, opaque.
constexpr uint32_t kThumbColour = 0xFF121F28;
}  // namespace

ListPaneScrollBar::ListPaneScrollBar() { setFlag(kFlagTouchable, false); }

void ListPaneScrollBar::placeThumb(int offset) {
    offset_ = offset;
    const int width = bounds_.right - bounds_.left + 1;
    const int height = bounds_.bottom - bounds_.top + 1;
    const int percent = contentLength_ > 0 ? int(double(height) / contentLength_ * 100) : 100;
    const int thumbHeight = std::max(height * std::min(percent, 100) / 100, kMinimumThumb);
    const int thumbWidth = width * 50 / 100;
    const int left = bounds_.left + (width - thumbWidth) / 2;
    thumb_ = {left, bounds_.top + offset_, left + thumbWidth - 1, bounds_.top + offset_ + thumbHeight - 1};
}

void ListPaneScrollBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    contentLength_ = source != nullptr ? source->measureContent() : 0;
    placeThumb(0);
    const int thumbHeight = thumb_.bottom - thumb_.top + 1;
    trackTop_ = top + thumbHeight / 2;
    trackLength_ = (bottom - thumbHeight / 2) - trackTop_;
}

void ListPaneScrollBar::setPosition(bool /*show*/) {
    if (source == nullptr) return;
    // With a 200-pixel bar starting at 0 and 800 pixels of content, the thumb is 50 high,
    // trackTop_ is 25 and trackLength_ 149; at 50 percent the centre is 99, the current one 24, so
    // the offset becomes 75.
    const int centre = trackTop_ + int(trackLength_ * source->scrollPercent() / 100);
    const int current = (thumb_.top + thumb_.bottom) / 2;
    placeThumb(offset_ + centre - current);
    // Content shorter than the bar gives a full-height thumb and a track length of zero or less,
    // which hides the bar.
    setFlag(kFlagVisible, contentLength_ > trackLength_ && trackLength_ > 0 && style == 1);
    // The bar is drawn over the rows: the rows beneath repaint with it.
    if (parent_ != nullptr) {
        parent_->invalidate();
    } else {
        invalidate();
    }
}

void ListPaneScrollBar::paint(RasterCanvas& canvas) {
    if (thumb_.isEmpty()) return;
    const int radius = std::min(thumb_.right - thumb_.left + 1, thumb_.bottom - thumb_.top + 1) / 2;
    canvas.setFillColor(kThumbColour);
    canvas.setAntialias(true);
    canvas.drawRoundRect(thumb_.left, thumb_.top, thumb_.right, thumb_.bottom, radius, radius, radius, radius, false);
}

}  // namespace korvel
