/*
 * Looks up faces in a canvas's font set and converts points to pixels; every lookup ends in face,
 * which answers null without a canvas or a font set.
 */
#include "ui/text/UiFonts.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/FontSet.h"

namespace korvel {
namespace {

constexpr int kFallbackDpi = 120;

Font* face(RasterCanvas* canvas, int pixelSize, bool bold, bool italic) {
    if (canvas == nullptr || canvas->fontSet() == nullptr) {
        return nullptr;
    }
    return canvas->fontSet()->getFace(0, pixelSize, bold, italic);
}

}  // namespace

Font* regularFace(RasterCanvas* canvas, int pixelSize) {
    return face(canvas, pixelSize, false, false);
}

Font* regularFaceAt(RasterCanvas* canvas, int points) {
    return regularFace(canvas, uiPointsToPixels(canvas, points));
}

Font* boldFace(RasterCanvas* canvas, int pixelSize) {
    return face(canvas, pixelSize, true, false);
}

Font* italicFace(RasterCanvas* canvas, int pixelSize) {
    return face(canvas, pixelSize, false, true);
}

int uiPointsToPixels(const RasterCanvas* canvas, int points) {
    if (canvas != nullptr) {
        return canvas->pointsToPixels(points);
    }
    // Adding 0.5 before the cast rounds to the nearest pixel: 7 points give 11.67, then 12.17, so
    // 12.
    return int(double(points) * kFallbackDpi / 72 + 0.5);
}

}  // namespace korvel
