#include "ui/text/UiFonts.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/FontSet.h"
#include "ui/DialogStack.h"

namespace korvel {
namespace {

constexpr int kFallbackDpi = 120;

Font* face(int pixelSize, bool bold, bool italic) {
    RasterCanvas* canvas = stackCanvas();
    if (canvas == nullptr || canvas->fontSet() == nullptr) {
        return nullptr;
    }
    return canvas->fontSet()->getFace(0, pixelSize, bold, italic);
}

}  // namespace

RasterCanvas* stackCanvas() {
    DialogStack* stack = DialogStack::current();
    return stack != nullptr ? &stack->canvas() : nullptr;
}

Font* regularFace(int pixelSize) {
    return face(pixelSize, false, false);
}

Font* boldFace(int pixelSize) {
    return face(pixelSize, true, false);
}

Font* italicFace(int pixelSize) {
    return face(pixelSize, false, true);
}

int uiPointsToPixels(int points) {
    if (RasterCanvas* canvas = stackCanvas()) {
        return canvas->pointsToPixels(points);
    }
    return int(double(points) * kFallbackDpi / 72 + 0.5);
}

}  // namespace korvel
