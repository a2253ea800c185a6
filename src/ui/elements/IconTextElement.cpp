/*
 * Draws a button in two separate passes: paintBackground gives the border and face, paint the icon
 * and caption. Paint does not call paintBackground, so the caller has to run that first. setBounds
 * derives the content area, caption area, frame and gradients from the insets and border settings,
 * and both passes rely on these results.
 */
#include "ui/elements/IconTextElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/UiText.h"

#include <algorithm>

namespace korvel {

IconTextElement::IconTextElement() {
    frame_ = Rect{};
    setFlag(kFlagOpaque, true);
}

void IconTextElement::setEnabled(bool enabled) {
    setFlag(kFlagEnabled, enabled);
}

void IconTextElement::setSolidColours(uint32_t normal, uint32_t pressed) {
    faceMode = kSolid;
    faceColours[0] = normal;
    faceColours[1] = pressed;
}

// Only slots 0, 1, 6 and 7 are used in this mode. The gradients are built in setBounds, so new
// colours for either gradient mode need a setBounds call afterwards; solid colours are read at
// paint time.
void IconTextElement::setGradientColours(uint32_t normalStart, uint32_t pressedStart, uint32_t normalEnd,
                                         uint32_t pressedEnd) {
    faceMode = kGradient;
    faceColours[0] = normalStart;
    faceColours[1] = pressedStart;
    faceColours[6] = normalEnd;
    faceColours[7] = pressedEnd;
}

void IconTextElement::setFaceColours(const std::array<uint32_t, 8>& colours) {
    faceMode = kTwoGradients;
    faceColours = colours;
}

// Also resets the side insets, to 0 on the left and 3 on the right, so side insets of one's own
// must be set after this call.
void IconTextElement::setVerticalInsets(int top, int bottom) {
    insetTop = top;
    insetBottom = bottom;
    insetLeft = 0;
    insetRight = 3;
}

void IconTextElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int height = bottom - top + 1;
    const int width = right - left + 1;
    const int s = std::min(height * 5 / 100, width * 5 / 100);
    const int q = height * 25 / 100;
    const Rect content{left + insetLeft, top + insetTop, right - insetRight, bottom - insetBottom};
    shape.setBounds(content);
    image.setBounds(content);
    // A 100 by 40 button at the origin, without insets and with a border of 1, has s = 2 and q =
    // 10, so the caption area is 3..96 by 11..28.
    captionRect_ = {content.left + borderWidth + s, content.top + borderWidth + q, content.right - borderWidth - s,
                    content.bottom - borderWidth - q};
    // Each setBounds restores the radius to 5; another radius has to be set after it.
    cornerRadius = 5;
    frame_ = content;
    // Pulls the right and bottom edges in by half the border width, 1 pixel for a border of 2. The
    // pressed state uses the same frame, so the button keeps its size when pressed.
    if (borderWhenNormal) {
        frame_.right -= borderWidth / 2;
        frame_.bottom -= borderWidth / 2;
    }
    computeGradients();
}

void IconTextElement::computeGradients() {
    const Rect& f = frame_;
    if (faceMode == kGradient) {
        gradients_[0].set(f.left, f.top, faceColours[0], f.left, f.bottom, faceColours[6], true);
        gradients_[2].set(f.left, f.top, faceColours[1], f.left, f.bottom, faceColours[7], true);
    } else if (faceMode == kTwoGradients) {
        // The upper part takes 40 percent of the element's height, not the frame's: a height of 40
        // gives 16. The upper gradient ends on the split row and the lower one starts on the row
        // after it.
        splitHeight_ = (bounds_.bottom - bounds_.top + 1) * 40 / 100;
        const int split = f.top + splitHeight_;
        gradients_[0].set(f.left, f.top, faceColours[0], f.left, split, faceColours[4], true);
        gradients_[2].set(f.left, f.top, faceColours[1], f.left, split, faceColours[5], true);
        gradients_[1].set(f.left, split + 1, faceColours[2], f.left, f.bottom, faceColours[6], true);
        gradients_[3].set(f.left, split + 1, faceColours[3], f.left, f.bottom, faceColours[7], true);
    }
}

void IconTextElement::paintBackground(RasterCanvas& canvas) {
    const bool pressed = hasFlag(kFlagPressed);
    const Rect& f = frame_;
    const int r = cornerRadius;
    canvas.setAntialias(true);
    if (pressed ? borderWhenPressed : borderWhenNormal) {
        canvas.fillMode = RasterCanvas::kNone;
        canvas.setStrokeColor(pressed ? pressedBorderColour : borderColour);
        canvas.penWidth = std::max(1, borderWidth);
        canvas.drawRoundRect(f.left, f.top, f.right, f.bottom, r, r, r, r, true);
    }
    if (!(pressed ? faceWhenPressed : faceWhenNormal)) {
        // Undoes the kNone that the border drawing may have left on the canvas.
        canvas.fillMode = RasterCanvas::kSolid;
        return;
    }
    // Gradients 0 and 1 belong to the normal state, 2 and 3 to the pressed one, upper part first.
    const size_t upper = pressed ? 2 : 0;
    switch (faceMode) {
        case kSolid:
            canvas.setFillColor(faceColours[pressed ? 1 : 0]);
            canvas.drawRoundRect(f.left, f.top, f.right, f.bottom, r, r, r, r, false);
            break;
        case kGradient:
            canvas.fillMode = RasterCanvas::kFillGradient;
            canvas.gradient = &gradients_[upper];
            canvas.drawRoundRect(f.left, f.top, f.right, f.bottom, r, r, r, r, false);
            break;
        default: {
            const int split = f.top + splitHeight_;
            canvas.fillMode = RasterCanvas::kFillGradient;
            canvas.gradient = &gradients_[upper + 1];
            // The halves round only their outer corners, so they meet in a straight seam.
            canvas.drawRoundRect(f.left, split + 1, f.right, f.bottom, 0, 0, r, r, false);
            canvas.gradient = &gradients_[upper];
            canvas.drawRoundRect(f.left, f.top, f.right, split, r, r, 0, 0, false);
            break;
        }
    }
    // The canvas must not keep a pointer into this button's gradients, which go away with the
    // button.
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
}

void IconTextElement::paint(RasterCanvas& canvas) {
    if (useShape) {
        // The shape has its own enabled flag, so the button's state is passed on before each draw.
        shape.setFlag(kFlagEnabled, hasFlag(kFlagEnabled));
        shape.paint(canvas);
    } else if (image.hasImage()) {
        image.paint(canvas);
    }
    const Rect& c = captionRect_;
    // Without a set caption size the text takes the caption area's height.
    drawCentredText(canvas, caption.c_str(), (c.left + c.right) / 2, (c.top + c.bottom) / 2,
                    captionPixels > 0 ? captionPixels : c.bottom - c.top + 1,
                    hasFlag(kFlagEnabled) ? captionColour : disabledCaptionColour, true);
}

}  // namespace korvel
