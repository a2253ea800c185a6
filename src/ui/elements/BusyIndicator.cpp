/*
 * Draws one of several pictures over a refreshed background, either a cached image chosen by index
 * or one of five vector frames. An index outside the range, or a null image, leaves just the
 * background. The busy frames share the indicator's bounds, so whichever is painted lands in the
 * same place, and something outside must call advance to make them move.
 */
#include "ui/elements/BusyIndicator.h"

#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/elements/BuiltinShapes.h"

#include <algorithm>

namespace korvel {

ImageStripElement::ImageStripElement() {
    images.reserve(10);
}

ImageStripElement::~ImageStripElement() {
    for (Image* image : images) releaseCachedImage(image);
}

void ImageStripElement::paint(RasterCanvas& canvas) {
    refreshBackground(canvas);
    canvas.setAntialias(true);
    if (shown < 0 || size_t(shown) >= images.size() || images[size_t(shown)] == nullptr) return;
    Image& image = *images[size_t(shown)];
    // The grey setting is changed for this one draw and put back, because the image belongs to the
    // cache and is only borrowed here.
    const uint8_t savedGrey = image.grey;
    image.grey = grey ? 1 : savedGrey;
    canvas.drawImage(image, bounds_.left, bounds_.top);
    image.grey = savedGrey;
}

BusyIndicator::BusyIndicator() {
    for (int i = 0; i < kBusyFrameCount; ++i) {
        // This relies on the five BusyDot values being consecutive in the enum and in frame order.
        frames_[size_t(i)].shape = &builtinShape(BuiltinShape(int(BuiltinShape::BusyDotEast) + i));
        frames_[size_t(i)].cached = true;
    }
}

void BusyIndicator::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BufferedElement::setBounds(left, top, right, bottom);
    for (ShapeIconElement& f : frames_) f.setBounds(left, top, right, bottom);
}

void BusyIndicator::advance() {
    frame = (frame + 1) % kBusyFrameCount;
    invalidate();
}

void BusyIndicator::placeCentred(const Rect& area) {
    // An area of 0..319 by 0..239 gives 239 / 6 = 39, centred on (159, 119), so the mark covers
    // 140..178 by 100..138.
    const int side = std::max(16, std::min(area.right - area.left, area.bottom - area.top) / 6);
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    setBounds(cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2);
}

void BusyIndicator::paint(RasterCanvas& canvas) {
    refreshBackground(canvas);
    canvas.setAntialias(true);
    if (frame >= 0 && frame < kBusyFrameCount) frames_[size_t(frame)].paint(canvas);
}

}  // namespace korvel
