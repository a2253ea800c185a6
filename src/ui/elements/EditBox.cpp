#include "ui/elements/EditBox.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/KeyCodes.h"
#include "ui/UIDialog.h"
#include "ui/UiHost.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/UiPaint.h"
#include "ui/elements/UiText.h"
#include "ui/lists/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Drops the last character (all its bytes).
void dropLastCharacter(std::string& text) {
    while (!text.empty() && (uint8_t(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

}  // namespace

LineField::LineField() {
    backgroundColour = 0xFFFFFFFF;
    setFlag(kFlagOpaque, true);
}

bool LineField::handleKey(int kind, int code) {
    if (kind != kEventKindKeyDown) return false;
    if (code == ENKey_Backspace || code == ENKey_Delete) {
        if (text.empty()) return false;
        dropLastCharacter(text);
    } else if (code >= ENKey_FirstCharacter) {
        appendUtf8(text, uint32_t(code));
    } else {
        return false;
    }
    invalidate();
    return true;
}

void LineField::paint(RasterCanvas& canvas) {
    drawTextFrom(canvas, text.c_str(), bounds_.left + 4, (bounds_.top + bounds_.bottom) / 2, textPixels, 0xFF000000,
                 false);
}

EditBox::EditBox() {
    addChild(&field);
    addChild(&deleteKey);
    addChild(&image);
    field.setFlag(kFlagVisible, false);
    deleteKey.setFlag(kFlagVisible, false);
    image.setFlag(kFlagVisible, false);
}

EditBox::~EditBox() {
    removeAllChildren();
}

void EditBox::setShown(bool shown) {
    setFlag(kFlagVisible, shown);
    field.setFlag(kFlagVisible, shown);
}

void EditBox::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    const UIScheme& s = UIScheme::current();
    const Rect& b = bounds_;
    const int h = b.bottom - b.top + 1;
    const int w = b.right - b.left + 1;
    const bool mirrored = hasFlag(kFlagRightToLeft);
    const int fh = h * 70 / 100;
    const int fy = b.top + (b.bottom - b.top - fh + 1) / 2;
    flagSize_ = 16;
    for (int step : {16, 24, 32, 48, 64, 96, 128}) {
        if (step <= h) flagSize_ = step;
    }
    captionPixels_ = canvas.pointsToPixels(6);
    field.textPixels = fh * 60 / 100;
    const bool keyShown = kind != kCaption && !uiHost().softKeyboardDisabled();
    deleteKey.setFlag(kFlagVisible, keyShown);
    deleteKeyRect_ = Rect{};
    int kw = 0;
    if (keyShown) {
        kw = std::max(32, w * 10 / 100);
        const int kh = h * 90 / 100;
        const int top = b.top + (b.bottom - b.top - kh + 1) / 2;
        deleteKeyRect_ = mirrored ? Rect{b.left + 2, top, b.left + 2 + kw, top + kh - 1}
                                  : Rect{b.right - kw - 2, top, b.right - 2, top + kh - 1};
        deleteKey.setBounds(deleteKeyRect_);
        deleteKey.shape = &builtinShape(mirrored ? BuiltinShape::ArrowBackMirrored : BuiltinShape::ArrowBack);
        deleteKey.drawShape = true;
        deleteKey.onePieceGradient = true;
        deleteKey.colours[0] = {true, s.HeaderBackBtnBackgroundFromColor, s.HeaderBackBtnBackgroundFromColor,
                                s.HeaderBackBtnBackgroundToColor, s.HeaderBackBtnBackgroundToColor};
    }
    image.setFlag(kFlagVisible, false);
    captionShown_ = false;
    switch (kind) {
        case kCaption:
            captionRect_ = {b.left + 2, fy, b.right - 2, fy + fh - 1};
            captionShown_ = true;
            field.setFlag(kFlagVisible, false);
            break;
        case kFlagAndField:
        case kIconAndField: {
            const int top = b.top + (b.bottom - b.top - flagSize_ + 1) / 2;
            const int left = mirrored ? b.right - 2 - flagSize_ + 1 : b.left + 2;
            image.setBounds(left, top, left + flagSize_ - 1, top + flagSize_ - 1);
            Rect f{b.left + flagSize_ + 4, fy, keyShown ? b.right - 2 - (kw + 1) : b.right - 4, fy + fh - 1};
            if (mirrored) f = {keyShown ? deleteKeyRect_.right + 2 : b.left + 2, fy, b.right - 2 - flagSize_ - 2,
                               fy + fh - 1};
            field.setBounds(f);
            field.setFlag(kFlagVisible, true);
            image.setFlag(kFlagVisible, true);
            if (kind == kIconAndField && !iconName.empty()) {
                image.setImageName(safeFormat("%d/%s", {flagSize_, iconName}).c_str());
            }
            break;
        }
        default: {
            Rect f{b.left + 2, fy, keyShown ? deleteKeyRect_.left - 2 : b.right - 2, fy + fh - 1};
            if (mirrored && keyShown) f.left = deleteKeyRect_.right + 2;
            if (mirrored) f.right = b.right - 2;
            field.setBounds(f);
            field.setFlag(kFlagVisible, true);
            break;
        }
    }
}

void EditBox::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    clipToBounds(canvas);
    fillVerticalGradient(canvas, gradient_, bounds_, s.HeaderBackgroundFromGradColor, s.HeaderBackgroundToGradColor);
    if (deleteKey.isVisible()) {
        deleteKey.shapeOwnColour = false;
        deleteKey.shapeColour = s.HeaderBackBtnShapeColor;
        deleteKey.paint(canvas);
        clipToBounds(canvas);  // the key clipped the canvas to itself
    }
    if (field.isVisible()) {
        field.setFlag(kFlagDirty, true);
        field.paintBackground(canvas);
        field.paint(canvas);
    }
    if (image.isVisible()) image.paint(canvas);
    if (captionShown_) {
        drawCentredText(canvas, caption.c_str(), (captionRect_.left + captionRect_.right) / 2,
                        (captionRect_.top + captionRect_.bottom) / 2, captionPixels_, s.HeaderTextColor, true);
    }
    for (UIElement* child : children_) child->setFlag(kFlagDirty, false);
}

}  // namespace korvel
