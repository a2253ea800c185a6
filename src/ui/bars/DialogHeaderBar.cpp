#include "ui/bars/DialogHeaderBar.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/UiHost.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/UiPaint.h"
#include "ui/elements/UiText.h"
#include "ui/lists/UIScheme.h"

#include <algorithm>

namespace korvel {

DialogHeaderBar::DialogHeaderBar() {
    addChild(&leftKey);
    addChild(&rightKey);
    leftKey.setFlag(kFlagVisible, false);
    rightKey.setFlag(kFlagVisible, false);
}

void DialogHeaderBar::setTitle(const char* text) {
    const std::string next = text != nullptr ? text : "";
    if (next == title_) return;
    title_ = next;
    invalidate();
}

void DialogHeaderBar::layoutTitleOnly() {
    titleRect_ = {bounds_.left + 5, bounds_.top, bounds_.right - 5, bounds_.bottom};
}

void DialogHeaderBar::layout(const Rect& rect, RasterCanvas& canvas) {
    const int height = std::max(canvas.iconSize, 1);
    UIComponent::layout({rect.left, rect.top, rect.right, rect.top + height - 1}, canvas);
    const Rect& b = bounds_;
    const int W = b.right - b.left + 1;
    const int H = b.bottom - b.top + 1;
    titlePixels_ = H * 50 / 100;
    clockPixels_ = canvas.pointsToPixels(6);
    if (uiHost().softKeyboardDisabled() && mode == kKeyboard) mode = kTitle;
    leftKey.setFlag(kFlagVisible, false);
    rightKey.setFlag(kFlagVisible, false);
    clockVisible_ = false;
    reserved_ = Rect{};
    const bool mirrored = hasFlag(kFlagRightToLeft);
    switch (mode) {
        case kKeyboard: {
            const int kw = std::max(W * 10 / 100, 32);
            const int kh = H * 90 / 100;
            const int top = b.top + (H - kh) / 2;
            const int left = mirrored ? b.right - 5 - kw + 1 : b.left + 5;
            rightKey.setBounds(left, top, left + kw - 1, top + kh - 1);
            rightKey.setCaption(nullptr);
            rightKey.shape = &builtinShape(BuiltinShape::Keyboard);
            rightKey.shapeWidthPercent = 45;
            rightKey.shapeHeightPercent = 100;
            rightKey.drawShape = true;
            rightKey.setFlag(kFlagVisible, true);
            titlePixels_ = H * 40 / 100;
            titleRect_ = mirrored ? Rect{b.left + 5, b.top, left - 5, b.bottom}
                                  : Rect{left + kw + 5, b.top, b.right - 5, b.bottom};
            break;
        }
        case kClock: {
            const int M = W * 3 / 100;
            const int clockWidth = W * 17 / 100;
            const int reservedWidth = W * 10 / 100;
            const int half = H * 65 / 200;
            const int cy = (b.top + b.bottom) / 2;
            clockRect_ = mirrored ? Rect{b.right - M - clockWidth + 1, b.top, b.right - M, b.bottom}
                                  : Rect{b.left + M, b.top, b.left + M + clockWidth - 1, b.bottom};
            reserved_ = mirrored ? Rect{b.left + M, cy - half, b.left + M + reservedWidth - 1, cy + half}
                                 : Rect{b.right - M - reservedWidth + 1, cy - half, b.right - M, cy + half};
            std::string text;
            if (uiHost().clockText(uiHost().setting("TimeFormat") == "12h", text)) clockText_ = text;
            clockVisible_ = true;
            // The title's far end is pulled in by the clock's excess width
            // so that it stays centred on the bar.
            const int excess = clockWidth - reservedWidth;
            titleRect_ = mirrored ? Rect{reserved_.right + 1 + excess, b.top, clockRect_.left - 1, b.bottom}
                                  : Rect{clockRect_.right + 1, b.top, reserved_.left - 1 - excess, b.bottom};
            break;
        }
        default:
            layoutTitleOnly();
            break;
    }
    titleVisible_ = true;
}

void DialogHeaderBar::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    clipToBounds(canvas);
    fillVerticalGradient(canvas, gradient_, bounds_, s.HeaderBackgroundFromGradColor, s.HeaderBackgroundToGradColor);
    if (titleVisible_) {
        drawCentredText(canvas, title_.c_str(), (titleRect_.left + titleRect_.right) / 2,
                        (titleRect_.top + titleRect_.bottom) / 2, titlePixels_, s.HeaderTextColor, true);
    }
    for (SoftKeyBar* key : {&rightKey, &leftKey}) {
        if (!key->isVisible()) continue;
        key->shapeOwnColour = false;
        key->shapeColour = s.HeaderBackBtnShapeColor;
        key->paint(canvas);
        key->setFlag(kFlagDirty, false);
        clipToBounds(canvas);  // the key clipped the canvas to itself
    }
    if (clockVisible_) {
        drawCentredText(canvas, clockText_.c_str(), (clockRect_.left + clockRect_.right) / 2,
                        (clockRect_.top + clockRect_.bottom) / 2, clockPixels_, s.HeaderTextColor, true);
    }
}

}  // namespace korvel
