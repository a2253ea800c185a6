/*
 * Shows how far a list is scrolled by moving a rounded thumb along a track. setBounds reads the
 * content length and builds thumb and track; setPosition then asks the source for a percentage,
 * shifts the thumb and settles visibility. Style 1 shows or hides the bar at once, while other
 * styles let a timer step alpha. paint restores the saved pixels before drawing, so a moved thumb
 * leaves no trail.
 */
#include "ui/elements/ListScrollBar.h"

#include "graphics/canvas/RasterCanvas.h"

#include <algorithm>

namespace korvel {

ListScrollBar::ListScrollBar() {
    setFlag(kFlagRegionPainted, true);
}

void ListScrollBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BufferedElement::setBounds(left, top, right, bottom);
    needsSave_ = true;
    offset_ = 0;
    // The length is kept from here on; setPosition does not ask again, so changed content needs a
    // new setBounds before the thumb's size follows.
    contentLength_ = source != nullptr ? source->contentLength() : 0;
    computeThumb(0);
    const int thumbHeight = thumb_.bottom - thumb_.top + 1;
    // The track is the range of the thumb's centre, not of its edges. A bar from 0 to 199 with 800
    // pixels of content has a thumb of 50 and a track from 25 to 174.
    trackTop_ = top + thumbHeight / 2;
    trackBottom_ = bottom - thumbHeight / 2;
    trackLength_ = trackBottom_ - trackTop_;
}

void ListScrollBar::computeThumb(int change) {
    offset_ += change;
    const int width = bounds_.right - bounds_.left + 1;
    const int height = bounds_.bottom - bounds_.top + 1;
    const int thumbWidth = width * 50 / 100;
    const int left = bounds_.left + (width - thumbWidth) / 2;
    const int percent = contentLength_ <= 0 ? 100 : int(double(height) / contentLength_ * 100);
    const int thumbHeight = std::max(height * percent / 100, kMinThumb);
    const int top = bounds_.top + offset_;
    thumb_ = {left, top, left + thumbWidth - 1, top + thumbHeight - 1};
}

void ListScrollBar::setPosition(bool show) {
    if (source == nullptr) return;
    const int position = std::clamp(source->scrollPercent(), 0, 100);
    const int target = trackTop_ + trackLength_ * position / 100;
    const int centre = (thumb_.top + thumb_.bottom) / 2;
    // computeThumb takes a shift, not a position. With that track, 50 percent gives target 99; a
    // thumb at 0 to 49 has centre 24, so it moves by 75 to 75 to 124.
    computeThumb(target - centre);
    if (style == 1) {
        // Style 1 ignores the argument. A bar too short for the minimum thumb has no positive
        // track length and stays hidden.
        showBar(contentLength_ > trackLength_ && trackLength_ > 0);
    } else {
        showBar(show);
    }
    invalidate();
}

void ListScrollBar::stopFade() {
    fadeTimer_.cancel();
    fadeDirection_ = 0;
}

void ListScrollBar::showBar(bool show) {
    needsSave_ = true;
    if (style == 1) {
        setFlag(kFlagVisible, show);
        invalidate();
        return;
    }
    // Going on would stop the timer and leave alpha part way, since the bar is already visible.
    if (show && fadeDirection_ == 1) return;  // fading in already
    stopFade();
    const bool visible = isVisible();
    if (!show && visible) {
        fadeSteps_ = 0;
        fadeDirection_ = 2;
        alpha = kMaxAlpha;
    } else if (show && !visible) {
        setFlag(kFlagVisible, true);
        fadeSteps_ = 0;
        fadeDirection_ = 1;
        alpha = 0;
    } else {
        // Shown while visible keeps its opacity; hidden while hidden stays so.
        return;
    }
    fadeTimer_.restart(kFadeStepMs, &ListScrollBar::onFadeTimer, this);
}

void ListScrollBar::onFadeTimer(uint32_t /*id*/, void* bar) {
    static_cast<ListScrollBar*>(bar)->fadeStep();
}

void ListScrollBar::fadeStep() {
    if (fadeDirection_ == 1) {
        // Seven steps of 17 reach 119, which is kMaxAlpha; the tick after them ends the fade.
        if (fadeSteps_ < kFadeSteps) {
            ++fadeSteps_;
            alpha = uint16_t(std::min<int>(alpha + kAlphaStep, kMaxAlpha));
        } else {
            stopFade();
        }
    } else if (fadeDirection_ == 2) {
        if (fadeSteps_ >= kFadeSteps) {
            stopFade();
            // The flag falls only after alpha has reached 0, because paint draws nothing once it
            // is cleared.
            setFlag(kFlagVisible, false);
        } else {
            ++fadeSteps_;
            alpha = uint16_t(std::max<int>(alpha - kAlphaStep, 0));
        }
    }
    invalidate();
}

void ListScrollBar::paint(RasterCanvas& canvas) {
    if (!isVisible()) return;
    if (needsSave_) {
        saveBackground(canvas);
        needsSave_ = false;
    }
    restoreBackground(canvas);
    const int radius = std::min(thumb_.right - thumb_.left + 1, thumb_.bottom - thumb_.top + 1) / 2;
    const uint32_t rgb = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    canvas.setAntialias(true);
    canvas.strokeMode = RasterCanvas::kNone;
    if (style == 1) {
        const int x = (thumb_.left + thumb_.right) / 2;
        canvas.setFillColor(uint32_t(kMaxAlpha) << 24 | rgb);
        // The line is drawn only outside the thumb, so the two translucent fills do not overlap;
        // the tests skip a part that has no rows left.
        if (thumb_.top - 1 >= bounds_.top) canvas.fillRect(x, bounds_.top, x, thumb_.top - 1);
        if (thumb_.bottom + 1 <= bounds_.bottom) canvas.fillRect(x, thumb_.bottom + 1, x, bounds_.bottom);
    }
    canvas.setFillColor(uint32_t(alpha) << 24 | rgb);
    canvas.drawRoundRect(thumb_.left, thumb_.top, thumb_.right, thumb_.bottom, radius, radius, radius, radius, false);
}

}  // namespace korvel
