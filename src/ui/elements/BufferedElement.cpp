/*
 * Keeps a block of 16-bit pixels the size of the element and copies rows between it and the
 * canvas. A change of bounds marks the block stale, and the next refresh saves the screen again
 * before restoring it.
 */
#include "ui/elements/BufferedElement.h"

#include "graphics/canvas/RasterCanvas.h"

#include <algorithm>
#include <cstring>

namespace korvel {

void BufferedElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int64_t width = int64_t(right) - left + 1;
    const int64_t height = int64_t(bottom) - top + 1;
    // Only a new size replaces the buffer. An empty or too large rectangle leaves it empty, which
    // turns the copies into no-ops.
    if (width != int64_t(bounds_.right) - bounds_.left + 1 || height != int64_t(bounds_.bottom) - bounds_.top + 1) {
        pixels_.clear();
        if (width > 0 && height > 0 && width * height <= int64_t(0xFFFF) * 0xFFFF / 4) {
            pixels_.assign(size_t(width * height), 0);
        }
    }
    // The comparison must come before the base class stores the new bounds. A flag already set
    // stays set until a refresh.
    if (!stale) stale = Rect{left, top, right, bottom} != bounds_;
    UIElement::setBounds(left, top, right, bottom);
}

bool BufferedElement::clipped(const RasterCanvas& canvas, Rect& out) const {
    out = {std::max(bounds_.left, 0), std::max(bounds_.top, 0), std::min(canvas.width() - 1, bounds_.right),
           std::min(canvas.height() - 1, bounds_.bottom)};
    return out.left <= out.right && out.top <= out.bottom;
}

template <typename Copy>
void BufferedElement::copyRows(RasterCanvas& canvas, Copy&& copy) {
    Rect r;
    if (pixels_.empty() || canvas.pixels() == nullptr || !clipped(canvas, r)) return;
    const size_t rowWidth = size_t(bounds_.right - bounds_.left + 1);
    const size_t count = size_t(r.right - r.left + 1);
    for (int y = r.top; y <= r.bottom; ++y) {
        uint16_t* screen = canvas.pixels() + size_t(y) * size_t(canvas.width()) + size_t(r.left);
        // The saved rows cover the whole element, not just its visible part: with left at -5,
        // screen column 0 pairs with saved column 5.
        uint16_t* saved = pixels_.data() + size_t(y - bounds_.top) * rowWidth + size_t(r.left - bounds_.left);
        copy(screen, saved, count);
    }
}

void BufferedElement::saveBackground(RasterCanvas& canvas) {
    copyRows(canvas, [](uint16_t* screen, uint16_t* saved, size_t n) { std::memcpy(saved, screen, n * 2); });
}

void BufferedElement::restoreBackground(RasterCanvas& canvas) {
    copyRows(canvas, [](uint16_t* screen, uint16_t* saved, size_t n) { std::memcpy(screen, saved, n * 2); });
}

void BufferedElement::refreshBackground(RasterCanvas& canvas) {
    if (stale) {
        saveBackground(canvas);
        stale = false;
    }
    restoreBackground(canvas);
}

void BufferedElement::paint(RasterCanvas& canvas) {
    refreshBackground(canvas);
}

}  // namespace korvel
