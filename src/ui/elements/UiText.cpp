/*
 * Draws single strings in the canvas's stroke colour. Both drawing functions get their face from
 * useUiFont, which leaves it as the canvas's font with both centring flags at 1; when it returns
 * null they draw nothing.
 */
#include "ui/elements/UiText.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/text/UiFonts.h"

namespace korvel {

Font* useUiFont(RasterCanvas& canvas, int pixelSize, bool bold) {
    if (pixelSize <= 0) return nullptr;
    Font* font = bold ? boldFace(&canvas, pixelSize) : regularFace(&canvas, pixelSize);
    if (font == nullptr || font->face() == nullptr) return nullptr;
    font->horizontalCentring = 1;
    font->verticalCentring = 1;
    canvas.setFont(font);
    return font;
}

void drawCentredText(RasterCanvas& canvas, const char* text, int x, int y, int pixelSize, uint32_t colour, bool bold,
                     bool halo) {
    if (text == nullptr || *text == '\0') return;
    if (useUiFont(canvas, pixelSize, bold) == nullptr) return;
    canvas.setStrokeColor(colour);
    // The halo setting belongs to the canvas, so the caller's value goes back once the text is
    // drawn.
    const uint8_t savedHalo = canvas.halo;
    canvas.halo = halo ? 1 : 0;
    canvas.drawText(text, x, y, true);
    canvas.halo = savedHalo;
}

void drawTextFrom(RasterCanvas& canvas, const char* text, int x, int y, int pixelSize, uint32_t colour, bool bold) {
    if (text == nullptr || *text == '\0') return;
    Font* font = useUiFont(canvas, pixelSize, bold);
    if (font == nullptr) return;
    font->horizontalCentring = 0;
    canvas.setStrokeColor(colour);
    canvas.drawText(text, x, y, true);
    // The flag sits on the font, which stays the canvas's font after the return, so later text
    // would otherwise start at x instead of being centred.
    font->horizontalCentring = 1;
}

}  // namespace korvel
