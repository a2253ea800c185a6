/*
 * Formats an alert's distance once, when the alert is set, and paints the stored text inside a
 * framed card. A later change to the alert's distance therefore shows only after setAlert is
 * called again. The kept pointer must stay valid only as far as its null test in paint needs,
 * since paint reads no field through it.
 */
#include "ui/elements/AlertCard.h"

#include "core/text/SafeFormat.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/elements/UiPaint.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

void AlertCard::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // A sixth of the height serves as the corner size in paint, and half of it as the text's
    // inset: a difference of 120 gives 20 and 10.
    textHeight_ = (bottom - top) / 6;
    text.setBounds(left + textHeight_ / 2, top + 27, right - textHeight_ / 2, bottom - textHeight_ / 2);
    ShapeElement::setBounds(left, top, right, bottom);
}

void AlertCard::setAlert(const AlertInfo* alert) {
    alert_ = alert;
    distanceText_.clear();
    if (alert == nullptr) return;
    const int32_t d = alert->distanceMetres;
    // Kilometres are rounded to the nearest whole one: 1499 gives 1 km and 1500 gives 2 km.
    distanceText_ = d < 1000 ? safeFormat("%d m", {d}) : safeFormat("%d km", {(d + 500) / 1000});
    RasterCanvas* canvas = stackCanvas();
    const int pixels = uiPointsToPixels(canvas, 6);
    text.attachCanvas(canvas, regularFace(canvas, pixels), pixels);
    text.setText(
        ("<font color=#0000EE><b></b></font><br><font color=#DD0000><i>" + distanceText_ + "</i></font>").c_str());
}

void AlertCard::paint(RasterCanvas& canvas) {
    if (alert_ == nullptr) return;
    const UIScheme& s = UIScheme::current();
    const Rect& b = bounds_;
    const bool pressed = hasFlag(kFlagPressed);
    canvas.setAntialias(true);
    canvas.penWidth = 2;
    canvas.setStrokeColor(pressed ? s.ButtonFocusedBorderColor : s.OptionPaneBorderColor);
    canvas.setFillColor(s.OptionPaneBackgroundColor);
    canvas.drawRoundRect(b.left, b.top, b.right, b.bottom, 0, 0, textHeight_, textHeight_, true);
    fillVerticalGradient(canvas, header_, {b.left + 1, b.top + 1, b.right - 1, b.top + 25}, s.MapAlertKeyFromColor,
                         s.MapAlertKeyToColor);
    const std::string iconName = safeFormat("%s/%d/%s", {"favorites", 24, "default"});
    if (Image* icon = loadCachedImage(iconName, true)) {
        canvas.drawImage(*icon, b.left + 2, b.top + 1);
        // Each successful load is paired with a release, after the drawing is done.
        releaseCachedImage(icon);
    }
    text.paint(canvas);
}

}  // namespace korvel
