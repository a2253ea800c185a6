/*
 * Arranges the buttons of a bottom bar according to a mode and fills in their icons. Every change
 * of mode or bounds goes through layoutButtons, which places the buttons, chooses the middle
 * content and sets a common caption size. Two modes differ in shape from the rest: soft keys has
 * just two buttons, photo has four. The buttons paint their own faces and the bar supplies only
 * the footer gradient behind them.
 */
#include "ui/elements/IconToolBar.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/UiPaint.h"
#include "ui/theme/UIScheme.h"

#include <cstdio>

namespace korvel {
namespace {

// The largest icon step not above half the bar height, at least 16.
int iconStepFor(int barHeight) {
    int size = 16;
    for (int step : {16, 24, 32, 48, 64, 96, 128}) {
        // A bar 80 pixels high allows up to 40, which selects 32.
        if (step <= barHeight / 2) size = step;
    }
    return size;
}

}  // namespace

// Adds a configured extra word after a space when the environment has one for this subkey. A null
// text gives an empty caption, without the extra word.
std::string softKeyCaption(const char* text, const char* subkey) {
    if (text == nullptr) return {};
    std::string extra;
    if (toolkitEnvironment().oemValue("AdditionalStrings", "OptionPane", subkey, extra))
        return std::string(text) + " " + extra;
    return text;
}

int IconToolBar::defaultMode() {
    const int model = toolkitEnvironment().deviceModel();
    return model == 38 || model == 40 ? kModeDevice : kModeSoftKeys;
}

IconToolBar::IconToolBar() {
    setFlag(kFlagOpaque, true);
    // The extra button is styled here with the others but becomes a child only in photo mode.
    for (IconTextElement* b : {&leftButton, &middleButton, &rightButton, &extraButton}) styleButton(*b);
    addChild(&rightButton);
    addChild(&leftButton);
    addChild(&middleButton);
    // Stored directly, without a layout; the buttons get their places when the bar gets its
    // bounds.
    mode_ = defaultMode();
}

IconToolBar::~IconToolBar() {
    // The buttons are members of this bar, and the extra one may not be a child at this moment, so
    // the owner is cleared on all four.
    for (IconTextElement* b : {&leftButton, &middleButton, &rightButton, &extraButton}) b->setOwner(nullptr);
    removeAllChildren();
}

void IconToolBar::styleButton(IconTextElement& button) {
    const UIScheme& s = UIScheme::current();
    // The order has to match faceColours: the four starts, then the four ends, each running normal
    // upper, pressed upper, normal lower, pressed lower.
    button.setFaceColours({s.SoftKeyTopMiddleFromColor, s.SoftKeyPressedTopMiddleFromColor,
                           s.SoftKeyMiddleBottomFromColor, s.SoftKeyPressedMiddleBottomFromColor,
                           s.SoftKeyTopMiddleToColor, s.SoftKeyPressedTopMiddleToColor, s.SoftKeyMiddleBottomToColor,
                           s.SoftKeyPressedMiddleBottomToColor});
    button.borderColour = s.SoftKeyBorderColor;
    button.pressedBorderColour = s.SoftKeyPressedBorderColor;
    button.borderWidth = 2;
    button.captionColour = s.SoftKeyForeColor;
    button.disabledCaptionColour = s.SoftKeyDisabledForeColor;
}

void IconToolBar::setMode(int mode) {
    // Without a soft keyboard its button would have no use, so the bar falls back to two soft
    // keys.
    if (mode == kModeKeyboard && toolkitEnvironment().softKeyboardDisabled()) mode = kModeSoftKeys;
    mode_ = mode;
    layoutButtons();
}

void IconToolBar::setLeftCaption(const char* text) {
    leftButton.caption = softKeyCaption(text, "addToAffirmative");
    leftButton.invalidate();
}

void IconToolBar::setRightCaption(const char* text) {
    rightButton.caption = softKeyCaption(text, "addToNegative");
    rightButton.invalidate();
}

void IconToolBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The bounds must be stored first, since layoutButtons reads them.
    UIComponent::setBounds(left, top, right, bottom);
    layoutButtons();
}

// The button gets 90 percent of the cell's width and 70 percent of its height, centred. A cell of
// 0..159 by 0..39 gives 8..151 by 6..33.
void IconToolBar::place(IconTextElement& button, int left, int right, int top, int bottom) {
    const int rw = right - left + 1;
    const int rh = bottom - top + 1;
    const int fw = rw * 90 / 100;
    const int fh = rh * 70 / 100;
    const int x = left + (rw - fw) / 2;
    const int y = top + (rh - fh) * 50 / 100;
    button.setBounds(x, y, x + fw - 1, y + fh - 1);
}

void IconToolBar::layoutButtons() {
    const Rect& b = bounds_;
    const int W = b.right - b.left + 1;
    // Right-to-left layout swaps the outer buttons, except in close mode, whose back arrow stays
    // on the left. The flag is read only here, so changing it needs a new layout.
    const bool swap = hasFlag(kFlagRightToLeft) && mode_ != kModeClose;
    IconTextElement& first = swap ? rightButton : leftButton;
    IconTextElement& second = swap ? leftButton : rightButton;
    if (mode_ == kModeSoftKeys) {
        const int middle = b.left + W / 2;
        place(first, b.left, middle - 1, b.top, b.bottom);
        place(second, middle, b.right, b.top, b.bottom);
        middleButton.setFlag(kFlagVisible, false);
        removeChild(&extraButton);
    } else {
        // With W = 320 the cells are 0..127, 128..191 and 192..319. Photo mode moves the middle
        // start to 96 and the right start to 224, which leaves 160..223 for the extra button.
        const int mw = W * 20 / 100;
        int middleLeft = b.left + W * 40 / 100;
        int rightStart = middleLeft + mw;
        if (mode_ == kModePhoto) {
            middleLeft -= mw / 2;
            rightStart += mw / 2;
        }
        place(first, b.left, middleLeft - 1, b.top, b.bottom);
        place(middleButton, middleLeft, middleLeft + mw - 1, b.top, b.bottom);
        place(second, rightStart, b.right, b.top, b.bottom);
        if (mode_ == kModePhoto) {
            place(extraButton, middleLeft + mw, rightStart - 1, b.top, b.bottom);
            // Repeated layouts in photo mode must not add the button twice.
            if (!contains(&extraButton)) addChild(&extraButton);
        } else {
            removeChild(&extraButton);
        }
        setMiddleContent();
        middleButton.setFlag(kFlagVisible, true);
    }
    // All captions take half the left button's height, so they match: a 40-pixel bar has 28-pixel
    // buttons and 14-pixel captions.
    const int captionPixels = (leftButton.bounds().bottom - leftButton.bounds().top + 1) * 50 / 100;
    for (IconTextElement* button : {&leftButton, &middleButton, &rightButton, &extraButton}) {
        button->captionPixels = captionPixels;
    }
    invalidate();
}

void IconToolBar::setMiddleContent() {
    const int size = iconStepFor(bounds_.bottom - bounds_.top + 1);
    auto icon = [size](IconTextElement& button, const char* folder, const char* name) {
        // A button prefers its shape over its image when painting, so an icon shows only once
        // useShape is off.
        button.useShape = false;
        const std::string path =
            folder != nullptr ? safeFormat("%s/%d/%s", {folder, size, name}) : safeFormat("%d/%s", {size, name});
        button.image.setImageName(path.c_str());
    };
    auto shape = [](IconTextElement& button, BuiltinShape which) {
        // The image is not drawn while a shape is in use, so it is given up here.
        button.image.releaseImage();
        button.useShape = true;
        button.shape.shape = &builtinShape(which);
        button.shape.dirty = true;
    };
    // Close mode puts shapes on the outer buttons; they are turned off first so that the other
    // modes handled here do not inherit them.
    leftButton.useShape = false;
    rightButton.useShape = false;
    switch (mode_) {
        case kModeKeyboard:
            shape(middleButton, BuiltinShape::Keyboard);
            break;
        case kModeInfo:
            icon(middleButton, nullptr, "info");
            break;
        case kModeTodos:
            icon(middleButton, "pois", "group_todos");
            break;
        case kModeShape:
            shape(middleButton, BuiltinShape::Menu);
            break;
        case kModeDeleteRecent:
            icon(middleButton, nullptr, "delete_recent");
            break;
        case kModeAdd:
            icon(middleButton, nullptr, "add");
            break;
        case kModeDevice:
            shape(middleButton, BuiltinShape::Pointer);
            break;
        case kModeClose:
            // The only mode that also fills the outer buttons, with a back arrow and a menu sign.
            icon(middleButton, nullptr, "close");
            shape(leftButton, BuiltinShape::ArrowBack);
            shape(rightButton, BuiltinShape::Menu);
            break;
        case kModePhoto:
            icon(middleButton, nullptr, "info");
            icon(extraButton, nullptr, "photo");
            break;
        default:
            // Any other mode value leaves the middle button's content as it was.
            break;
    }
}

void IconToolBar::paintBackground(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    fillVerticalGradient(canvas, gradient_, bounds_, s.FooterBackgroundFromGradColor, s.FooterBackgroundToGradColor);
}

}  // namespace korvel
