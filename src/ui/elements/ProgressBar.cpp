/*
 * Turns transfer counts into a whole percentage, a caption and a filled width, and paints them.
 * setProgress derives percent first, then the caption, then the fill's right edge, and asks for a
 * repaint; setBounds recomputes the fill and the corner radius from the new size. paint works from
 * these stored results and the current scheme. Code that writes percent directly has to call
 * updateText and updateFill for the caption and the fill to follow.
 */
#include "ui/elements/ProgressBar.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextUtil.h"
#include "core/text/Utf8Prefix.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/PaneRoundRect.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

namespace {

// The text sits over both the filled part and the bar's background, whose
// colours a scheme may set to anything (white on white without a scheme):
// an outline in black or white, whichever stands off the text colour, keeps
// it readable over either.
uint32_t haloFor(uint32_t textColour) {
    // The brightness weights add up to 1000, so the sum is compared with 128 * 1000 without a
    // division. Pure green gives 255 * 587 = 149685 and a black halo, pure red 255 * 299 = 76245
    // and a white one.
    const uint32_t r = (textColour >> 16) & 0xFF;
    const uint32_t g = (textColour >> 8) & 0xFF;
    const uint32_t b = textColour & 0xFF;
    const bool lightText = r * 299 + g * 587 + b * 114 >= 128 * 1000;
    return lightText ? 0xFF000000u : 0xFFFFFFFFu;
}

}  // namespace

ProgressBar::ProgressBar() {
    backgroundColour = 0xFFFFFFFF;
    updateText();
}

int ProgressBar::progressPixels() const {
    const int w = bounds_.right - bounds_.left;
    // Percentages above 100 stop at the full width. With edges 0 and 101 and a pen of 2, w is 101:
    // 100 % fills 100 pixels and 50 % gives 100 * 50 / 100 = 50.
    if (percent >= 100) return w - penWidth + 1;
    return int(int64_t(w + 1 - penWidth) * int64_t(percent) / 100);
}

void ProgressBar::updateText() {
    std::string percentText = std::to_string(percent) + "%";
    std::string text = percentText;
    if (showSizes && sizesKnown) {
        const std::string sizeText = formatByteSize(totalBytes, 1);
        const char* format = getString(kProgressTextId, 6);
        // A language without the text leaves a gap (empty) or the marker.
        if (*format != '\0' && std::string_view(format) != LanguageTable::kMissingText) {
            text = safeFormat(format, {percentText, sizeText});
        } else {
            text = "Progress: " + percentText + " of " + sizeText;
        }
    }
    text_ = std::string(utf8Prefix(text, kMaxTextBytes));
}

void ProgressBar::updateFill() {
    fillRect.right = fillRect.left + progressPixels();
    invalidate();
}

void ProgressBar::setProgress(uint64_t done, uint64_t total) {
    showSizes = true;
    sizesKnown = true;
    doneBytes = done;
    totalBytes = total;
    // Equality is tested first, so 0 of 0 is complete, while a zero total with bytes done gives 0
    // instead of dividing by zero. The division rounds down: 999 of 1000 stays at 99.
    if (done == total) {
        percent = 100;
    } else {
        percent = total == 0 ? 0 : done * 100 / total;
    }
    updateText();
    updateFill();
}

void ProgressBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // progressPixels subtracts the pen width and reads bounds_, so both are set before the fill is
    // built.
    penWidth = 2;
    fillRect = {left + 1, top + 1, left + 1 + progressPixels(), bottom - 1};
    // The radius is taken here, so a change to rounded or radiusFactor needs another setBounds
    // call.
    cornerRadius = rounded ? paneCornerRadius(bottom - top + 1, radiusFactor) : 0;
}

void ProgressBar::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const Rect& b = bounds_;
    canvas.setAntialias(true);
    canvas.setStrokeColor(scheme.OptionPaneBorderColor);
    canvas.penWidth = std::max(1, penWidth);
    const bool hasFill = fillRect.right > fillRect.left;
    if (rounded) {
        const int r = cornerRadius;
        canvas.setFillColor(backgroundColour);
        canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, r, r, r, r, false);
        if (hasFill) {
            canvas.setFillColor(scheme.ProgressBarProgressColor);
            // The fill's right end stays square until exactly 100 %, when it takes the bar's own
            // corners.
            const int right = percent == 100 ? r : 0;
            canvas.drawRoundRect(fillRect.left, b.top, fillRect.right, b.bottom, r, right, right, r, false);
        }
        // The rounded fill spans the bar's full height, so the outline is drawn after it to stay
        // visible.
        canvas.fillMode = RasterCanvas::kNone;
        canvas.setStrokeColor(scheme.OptionPaneBorderColor);
        canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, r, r, r, r, true);
    } else {
        if (hasFill) {
            canvas.setFillColor(scheme.ProgressBarProgressColor);
            canvas.fillRect(fillRect.left, fillRect.top, fillRect.right, fillRect.bottom);
        }
        canvas.fillMode = RasterCanvas::kNone;
        canvas.drawRect(b.left, b.top, b.right, b.bottom);
    }
    canvas.fillMode = RasterCanvas::kSolid;
    // The canvas keeps the halo colour of whoever drew last; set ours and
    // hand theirs back.
    const uint32_t savedHalo = canvas.haloPacked;
    canvas.haloPacked = packColor(haloFor(scheme.OptionPaneProgressTextColor));
    drawCentredText(canvas, text_.c_str(), (b.left + b.right) / 2, (b.top + b.bottom) / 2, canvas.pointsToPixels(6),
                    scheme.OptionPaneProgressTextColor, true, true);
    canvas.haloPacked = savedHalo;
}

}  // namespace korvel
