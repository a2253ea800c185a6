/*
 * Draws a push button from its bounds, flags and public settings. One paint works out the face
 * rectangle and the split row, fills and outlines the face, then puts a single content on it: the
 * caption if there is one, else the shape, else the icon. The pressed flag moves the split down,
 * thickens the outline and shifts or shrinks the content.
 */
#include "ui/bars/SoftKeyBar.h"

#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/canvas/Shape.h"
#include "graphics/image/Image.h"
#include "ui/elements/UiPaint.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

SoftKeyBar::SoftKeyBar() = default;

SoftKeyBar::~SoftKeyBar() {
    releaseCachedImage(icon_);
}

// The face is centred in the bounds. Bounds of 100 by 50 with a height of 80 % give a face of 90
// by 40, inset by 5 on each side.
Rect SoftKeyBar::face() const {
    const Rect& b = bounds_;
    const int W = b.right - b.left + 1;
    const int H = b.bottom - b.top + 1;
    const int fw = W * 90 / 100;
    const int fh = H * faceHeightPercent / 100;
    const int left = b.left + (W - fw) / 2;
    const int top = b.top + (H - fh) * 50 / 100;
    return {left, top, left + fw - 1, top + fh - 1};
}

// The split lies at half the face's height, or at 55 % while pressed: on a face 40 high it moves
// from row 20 to row 22, and the caption moves with it.
int SoftKeyBar::splitY() const {
    const Rect f = face();
    const int fh = f.bottom - f.top + 1;
    return f.top + (hasFlag(kFlagPressed) ? fh * 55 / 100 : fh / 2);
}

// Enabled bars use entries 0 and 1, disabled ones 2 and 3, the second of each pair when selected.
// With useStateColours off, entry 0 serves every state.
const SoftKeyBar::ColourSet& SoftKeyBar::stateColours() const {
    if (!useStateColours) return colours[0];
    const bool enabled = hasFlag(kFlagEnabled);
    const bool selected = hasFlag(kFlagSelected);
    if (enabled) return colours[selected ? 1 : 0];
    return colours[selected ? 3 : 2];
}

void SoftKeyBar::paintFace(RasterCanvas& canvas, const Rect& f, int split) {
    const UIScheme& scheme = UIScheme::current();
    const ColourSet& set = stateColours();
    const int r = kCornerRadius;
    LinearGradient upper, lower;
    canvas.setAntialias(true);
    if (!set.set) {
        // A bar without colours of its own shows the base colour.
        canvas.setFillColor(hasFlag(kFlagEnabled) ? scheme.FooterButtonBackGroundColor
                                                  : scheme.NavigationButtonDisabledBackgroundColor);
        canvas.drawRoundRect(f.left, f.top, f.right, f.bottom, r, r, r, r, false);
    } else if (onePieceGradient) {
        // A single gradient runs from the first colour of the upper half to the last of the lower
        // half; the two colours in between are not used.
        fillVerticalGradient(canvas, upper, f, set.topMiddleFrom, set.middleBottomTo, r, r, r, r);
    } else {
        // Both halves contain the split row, and the upper one is drawn second, so it covers that
        // row.
        fillVerticalGradient(canvas, lower, {f.left, split, f.right, f.bottom}, set.middleBottomFrom,
                             set.middleBottomTo, 0, 0, r, r);
        fillVerticalGradient(canvas, upper, {f.left, f.top, f.right, split}, set.topMiddleFrom, set.topMiddleTo, r, r,
                             0, 0);
    }
    // The outline is stroked without a fill so that the gradient stays; solid filling is then
    // restored for whatever is drawn next.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.setStrokeColor(scheme.SoftButtonCircleColor);
    canvas.penWidth = hasFlag(kFlagPressed) ? 2 : 1;
    canvas.drawRoundRect(f.left, f.top, f.right, f.bottom, r, r, r, r, true);
    canvas.fillMode = RasterCanvas::kSolid;
}

void SoftKeyBar::paintContent(RasterCanvas& canvas, int split) {
    const Rect& b = bounds_;
    const bool pressed = hasFlag(kFlagPressed);
    const int W = b.right - b.left + 1;
    const int cx = (b.left + b.right) / 2;
    const int cy = (b.top + b.bottom) / 2;
    if (caption != nullptr) {
        // The caption stands on the split line.
        const int pixels = canvas.pointsToPixels(8);
        drawCentredText(canvas, caption, cx, split - pixels / 2 + (pressed ? 1 : 0), pixels,
                        UIScheme::current().FooterTextColor, true);
        return;
    }
    if (drawShape && shape != nullptr && shape->width > 0) {
        const int percent = pressed ? shapeWidthPercent - 5 : shapeWidthPercent;
        int sw = W * percent / 100;
        // The shape keeps its proportions, scaled by shapeHeightPercent. The product is formed in
        // 64 bits because height times width could overflow an int.
        int sh = int(int64_t(shape->height) * sw / shape->width * shapeHeightPercent / 100);
        // A wide, low key (the search field's delete key) would cut the
        // shape at its top and bottom: it shrinks to the key's height.
        const int H = b.bottom - b.top + 1;
        // For a square shape on a key of 200 by 30 at 45 %, the size starts as 90 by 90; the room
        // is 13, so it becomes 13 by 13.
        if (const int room = H * percent / 100; sh > room && sh > 0) {
            sw = int(int64_t(sw) * room / sh);
            sh = room;
        }
        canvas.colourOverrideOff = shapeOwnColour ? 1 : 0;
        canvas.overrideColour = shapeColour;
        canvas.drawShape(*shape, cx - sw / 2, cy - sh / 2, sw, sh, !hasFlag(kFlagEnabled), 1.0f);
        // Switches the tint off again so that it does not carry over to shapes drawn later on this
        // canvas.
        canvas.colourOverrideOff = 1;
        return;
    }
    // The icon is asked for once, at the first paint that needs it. A failed load is not repeated
    // at each paint, and a later change of iconName has no effect.
    if (!iconTried_ && !iconName.empty()) {
        iconTried_ = true;
        icon_ = loadCachedImage(iconName, true);
    }
    if (icon_ != nullptr) {
        const int shift = pressed ? 1 : 0;
        canvas.drawImage(*icon_, cx - icon_->width / 2 + shift, cy - icon_->height / 2 + shift);
    }
}

void SoftKeyBar::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    const int split = splitY();
    paintFace(canvas, face(), split);
    paintContent(canvas, split);
}

}  // namespace korvel
