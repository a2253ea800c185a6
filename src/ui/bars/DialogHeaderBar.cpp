/*
 * Lays out and draws the strip at the top of a dialog: a gradient, the title and, depending on the
 * mode, a keyboard button or a clock. Layout decides which children are shown, where and in what
 * font size; paint then draws the visible ones as layout left them, so a new mode takes effect at
 * the next layout. The title text is kept apart from this and can be replaced between layouts.
 */
#include "ui/bars/DialogHeaderBar.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/UiPaint.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

DialogHeaderBar::DialogHeaderBar() {
    addChild(&leftKey);
    addChild(&rightKey);
    addChild(&titleLabel);
    addChild(&clock);
    for (TextLabel* label : {&titleLabel, &clock}) {
        label->colour = UIScheme::current().HeaderTextColor;
        label->centred = true;
    }
    for (UIElement* child : children_) child->setFlag(kFlagVisible, false);
}

// The children are members of this object, so they are unlinked here, before they are destroyed
// and the base class destructor runs.
DialogHeaderBar::~DialogHeaderBar() {
    removeAllChildren();
}

void DialogHeaderBar::setTitle(const char* text) {
    const std::string next = text != nullptr ? text : "";
    if (next == title_) return;
    title_ = next;
    // The label is given the bar's own copy, so the caller's buffer need not outlive the call.
    titleLabel.setText(title_.c_str());
    titleLabel.updateText();
    invalidate();
}

// The height comes from the canvas's icon size, at least one row, and the bottom of rect is
// ignored. With an icon size of 48 the bar has 48 rows and the title 24 pixels, or 19 beside the
// keyboard button.
void DialogHeaderBar::layout(const Rect& rect, RasterCanvas& canvas) {
    const int height = std::max(canvas.iconSize, 1);
    UIComponent::layout({rect.left, rect.top, rect.right, rect.top + height - 1}, canvas);
    const Rect& b = bounds_;
    const int W = b.right - b.left + 1;
    const int H = b.bottom - b.top + 1;
    int titlePixels = H * 50 / 100;
    // The change is stored in mode, so the bar stays a plain title bar even if a later layout
    // finds the keyboard allowed.
    if (toolkitEnvironment().softKeyboardDisabled() && mode == kKeyboard) mode = kTitle;
    // Everything starts hidden and each mode shows what it needs. This hides leftKey too, so a
    // screen that wants the title button must show it after layout.
    for (UIElement* child : children_) child->setFlag(kFlagVisible, false);
    reserved_ = Rect{};
    Rect titleRect{b.left + 5, b.top, b.right - 5, b.bottom};
    const bool mirrored = hasFlag(kFlagRightToLeft);
    switch (mode) {
        case kKeyboard: {
            // A tenth of the bar's width but at least 32 pixels: a bar 240 wide gets 32, one 480
            // wide gets 48.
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
            titlePixels = H * 40 / 100;
            titleRect = mirrored ? Rect{b.left + 5, b.top, left - 5, b.bottom}
                                 : Rect{left + kw + 5, b.top, b.right - 5, b.bottom};
            break;
        }
        case kClock: {
            const int M = W * 3 / 100;
            const int clockWidth = W * 17 / 100;
            const int reservedWidth = W * 10 / 100;
            const int half = H * 65 / 200;
            const int cy = (b.top + b.bottom) / 2;
            const Rect clockRect = mirrored ? Rect{b.right - M - clockWidth + 1, b.top, b.right - M, b.bottom}
                                            : Rect{b.left + M, b.top, b.left + M + clockWidth - 1, b.bottom};
            reserved_ = mirrored ? Rect{b.left + M, cy - half, b.left + M + reservedWidth - 1, cy + half}
                                 : Rect{b.right - M - reservedWidth + 1, cy - half, b.right - M, cy + half};
            std::string text;
            // When the clock query fails, the label keeps its former text and is still shown.
            if (toolkitEnvironment().clockText(toolkitEnvironment().twelveHourClock(), text))
                clock.setText(text.c_str());
            const int clockPixels = canvas.pointsToPixels(6);
            clock.font = boldFace(&canvas, clockPixels);
            clock.fontSize = clockPixels;
            clock.setBounds(clockRect);
            clock.updateText();
            clock.setFlag(kFlagVisible, true);
            // The title's far end is pulled in by the clock's excess width
            // so that it stays centred on the bar.
            const int excess = clockWidth - reservedWidth;
            // On a bar from 0 to 479 the clock covers 14 to 94, the reserved space 418 to 465, and
            // the excess is 33. The title then gets 95 to 384, which has the same middle as the
            // bar.
            titleRect = mirrored ? Rect{reserved_.right + 1 + excess, b.top, clockRect.left - 1, b.bottom}
                                 : Rect{clockRect.right + 1, b.top, reserved_.left - 1 - excess, b.bottom};
            break;
        }
        default:
            break;
    }
    titleLabel.font = boldFace(&canvas, titlePixels);
    titleLabel.fontSize = titlePixels;
    titleLabel.setBounds(titleRect);
    titleLabel.updateText();
    titleLabel.setFlag(kFlagVisible, true);
}

void DialogHeaderBar::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    clipToBounds(canvas);
    fillVerticalGradient(canvas, gradient_, bounds_, s.HeaderBackgroundFromGradColor, s.HeaderBackgroundToGradColor);
    if (titleLabel.isVisible()) titleLabel.paint(canvas);
    for (SoftKeyBar* key : {&rightKey, &leftKey}) {
        if (!key->isVisible()) continue;
        // The key's shape is tinted with the header's colour from the current scheme instead of
        // showing its own colours.
        key->shapeOwnColour = false;
        key->shapeColour = s.HeaderBackBtnShapeColor;
        key->paint(canvas);
        key->setFlag(kFlagDirty, false);
        clipToBounds(canvas);  // the key clipped the canvas to itself
    }
    if (clock.isVisible()) clock.paint(canvas);
    for (UIElement* child : children_) child->setFlag(kFlagDirty, false);
}

}  // namespace korvel
