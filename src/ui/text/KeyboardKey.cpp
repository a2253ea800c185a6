/*
 * Turns one record of a key table into a drawable key that knows what it sends. The constructor
 * fixes the code, the decoded characters and, from the label alone, the symbol. setBounds then
 * works out the font size and the symbol's box, and paint relies on both, so a key has to be laid
 * out before it is drawn. Multi-tap only moves an index through the characters, which sentCode
 * reads when the key has no code of its own.
 */
#include "ui/text/KeyboardKey.h"

#include "core/text/TextUtil.h"
#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/KeyCodes.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <array>

namespace korvel {
namespace {

// The match is on the exact label, not on the code, so a space key labelled with a word is drawn
// as text and still sends its code.
KeyboardKey::Symbol symbolOf(std::string_view label) {
    if (label == "DEL") return KeyboardKey::Symbol::kDelete;
    if (label == "DELR") return KeyboardKey::Symbol::kDeleteRight;
    if (label == "HIDE") return KeyboardKey::Symbol::kHide;
    if (label == "OK") return KeyboardKey::Symbol::kOk;
    if (label == "SPC") return KeyboardKey::Symbol::kSpace;
    return KeyboardKey::Symbol::kNone;
}

// One entry per character, not per byte: "ABC2" gives four entries and "À", two bytes long, gives
// one.
std::vector<uint32_t> decode(std::string_view label) {
    std::vector<uint32_t> characters;
    while (!label.empty()) {
        uint16_t length = 0;
        const uint16_t c = decodeUtf8Char(label, &length);
        // A length of zero would leave the label unshortened and the loop endless, so decoding
        // stops and keeps what it has so far.
        if (length == 0) break;
        characters.push_back(c);
        label.remove_prefix(length);
    }
    return characters;
}

}  // namespace

// The canvas is borrowed and has to outlive the key, since setBounds and paint both get their
// fonts through it. The size set here holds only until setBounds.
KeyboardKey::KeyboardKey(const KeyRecord& record, RasterCanvas* canvas)
    : label_(record.label),
      characters_(decode(record.label)),
      code_(record.code),
      symbol_(symbolOf(record.label)),
      canvas_(canvas) {
    fontSize = uiPointsToPixels(canvas, 6);
}

int KeyboardKey::sentCode() const {
    // A code of 0 marks a key that types its label: "ABC2" after two advances sends 'C'. With
    // neither a code nor characters the result is 0.
    return code_ != 0 ? code_ : int(currentCharacter());
}

bool KeyboardKey::isDelete() const {
    return symbol_ == Symbol::kDelete || symbol_ == Symbol::kDeleteRight;
}

void KeyboardKey::advanceCharacter() {
    // The test keeps the modulo from dividing by zero. For "ABC2" the index runs 0, 1, 2, 3 and
    // back to 0.
    if (!characters_.empty()) {
        current_ = (current_ + 1) % characters_.size();
    }
}

void KeyboardKey::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // Bounds include their last pixel, hence the added one.
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    fontSize = std::max(height * 60 / 100, 1);
    if (Font* font = boldFace(canvas_, fontSize); font != nullptr && !characters_.empty()) {
        // A label that would fill nine tenths of the width gets that width shared out among its
        // characters. On a key 60 wide and 50 high the size starts at 30; if "123" measures 54 or
        // more there, it becomes 54 / 3 = 18.
        if (font->textWidth(label_.c_str(), false, true) >= width * 90 / 100) {
            fontSize = std::max(width * 90 / 100 / int(characters_.size()), 1);
        }
    }
    if (symbol_ == Symbol::kNone) {
        iconRect_ = Rect{};
        return;
    }
    int percentX = 55;
    int percentY = symbol_ == Symbol::kSpace ? 20 : 35;
    if (symbol_ == Symbol::kOk) {
        percentX = width > height ? 50 : 35;
    }
    // The box is centred in the key. A delete key 100 by 60 at the origin gets 55 by 21 pixels,
    // from (22, 19) to (76, 39).
    const int w = width * percentX / 100;
    const int h = height * percentY / 100;
    const int x = left + (width - w) / 2;
    const int y = top + (height - h) / 2;
    iconRect_ = Rect{x, y, x + w - 1, y + h - 1};
}

// Draws in the colours already set on the canvas, so paint sets fill and stroke first.
void KeyboardKey::drawSymbol(RasterCanvas& canvas) const {
    const Rect& r = iconRect_;
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    // Half the height is also the depth of the arrow's point, which makes its slanted sides run at
    // 45 degrees.
    const int tip = (r.bottom - r.top) / 2;
    canvas.penWidth = std::max((r.bottom - r.top) / 6, 1);
    switch (symbol_) {
        case Symbol::kDelete: {
            const std::array<PixelPoint, 5> arrow{{{r.left, midY},
                                                   {r.left + tip, r.top},
                                                   {r.right, r.top},
                                                   {r.right, r.bottom},
                                                   {r.left + tip, r.bottom}}};
            canvas.drawPolygon(arrow.data(), int(arrow.size()));
            break;
        }
        case Symbol::kDeleteRight: {
            const std::array<PixelPoint, 5> arrow{{{r.right, midY},
                                                   {r.right - tip, r.bottom},
                                                   {r.left, r.bottom},
                                                   {r.left, r.top},
                                                   {r.right - tip, r.top}}};
            canvas.drawPolygon(arrow.data(), int(arrow.size()));
            break;
        }
        case Symbol::kHide: {
            const std::array<PixelPoint, 3> down{{{r.left, r.top}, {r.right, r.top}, {midX, r.bottom}}};
            canvas.drawPolygon(down.data(), int(down.size()));
            break;
        }
        case Symbol::kOk:
            canvas.drawLine(r.left, midY, r.left + (r.right - r.left) / 3, r.bottom, true);
            canvas.drawLine(r.left + (r.right - r.left) / 3, r.bottom, r.right, r.top, true);
            break;
        case Symbol::kSpace:
            canvas.drawLine(r.left, r.top, r.left, r.bottom, true);
            canvas.drawLine(r.left, r.bottom, r.right, r.bottom, true);
            canvas.drawLine(r.right, r.bottom, r.right, r.top, true);
            break;
        case Symbol::kNone:
            break;
    }
}

void KeyboardKey::paint(RasterCanvas& canvas) {
    if (label_.empty()) {
        return;
    }
    const UIScheme& scheme = UIScheme::current();
    const bool pressed = hasFlag(kFlagPressed);
    const Rect& b = bounds_;
    const bool antialias = canvas.antialias != 0;
    canvas.setAntialias(true);
    LinearGradient gradient;
    gradient.set(b.left, b.top,
                 pressed ? scheme.SipKeyPressedBackgroundGradFromColor : scheme.SipKeyBackgroundGradFromColor, b.left,
                 b.bottom, pressed ? scheme.SipKeyPressedBackgroundGradToColor : scheme.SipKeyBackgroundGradToColor,
                 true);
    // The gradient lives on the stack, so the canvas must get its old pointer back before this
    // method returns.
    const LinearGradient* savedGradient = canvas.gradient;
    canvas.gradient = &gradient;
    canvas.fillGradientRect(b.left, b.top, b.right, b.bottom);
    canvas.gradient = savedGradient;
    canvas.setFillColor(scheme.SipKeyBorderLineColor);
    // One-pixel lines on the right and bottom edges only, drawn after the gradient because that
    // covers the whole key.
    canvas.fillRect(b.right, b.top, b.right, b.bottom);
    canvas.fillRect(b.left, b.bottom, b.right, b.bottom);

    if (symbol_ != Symbol::kNone) {
        canvas.setFillColor(scheme.SipKeyShapeColor);
        canvas.setStrokeColor(scheme.SipKeyShapeColor);
        drawSymbol(canvas);
    } else if (Font* font = boldFace(canvas_, fontSize)) {
        font->verticalCentring = 0;
        // With centring on, the x given to drawText is the middle of the text. It is switched off
        // again below so that other text in this font is not shifted.
        font->horizontalCentring = 1;
        canvas.setFont(font);
        canvas.setStrokeColor(scheme.SipKeyPressedTextColor);
        const int baseline = font->centredBaseline(TextRect{b.left, b.top, b.right, b.bottom});
        canvas.drawText(label_.c_str(), (b.left + b.right) / 2, baseline, true);
        font->horizontalCentring = 0;
    }
    canvas.setAntialias(antialias);
}

}  // namespace korvel
