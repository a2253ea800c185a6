/*
 * Lays out and drives a screen that sets one level with a decrease button, an increase button and
 * an optional check strip. layout computes the areas and clears the track, after which setTrack
 * places the track and setValue derives the filled part that paint draws. Pen presses and releases
 * are turned into key codes and go through handleEvent, which keeps the pressed looks right and
 * fires handleCommand on release. The level itself is not changed here: Left and Right go on as
 * commands for the deriving screen to act on.
 */
#include "ui/dialogs/BaseSettingDialog.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseInfoDialog.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {
// Language text id of table 6; null when the table has none.
const char* languageText(int id) {
    const char* text = id > 0 ? LanguageTable::global().getString(id, 6) : nullptr;
    return text != nullptr && std::strcmp(text, LanguageTable::kMissingText) != 0 ? text : nullptr;
}

bool usable(const UIElement& e) {
    return e.isVisible() && e.hasFlag(kFlagEnabled);
}
}  // namespace

BaseSettingDialog::BaseSettingDialog(const DialogDescriptor* descriptor, int decreaseKind, int increaseKind)
    : BaseDialog(descriptor), decreaseButton(decreaseKind, 0), increaseButton(increaseKind, 0) {
    addChild(&decreaseButton);
    addChild(&increaseButton);
    addChild(&panel);
}

// buttons holds plain pointers to parts, so it is emptied first, and the children are detached
// before the members themselves are destroyed.
BaseSettingDialog::~BaseSettingDialog() {
    buttons.clear();
    removeChild(&panel);
    removeChild(&increaseButton);
    removeChild(&decreaseButton);
}

void BaseSettingDialog::onShow() {
    BaseDialog::onShow();
    // A title the table lacks leaves the header as it is; the strip's label below follows the same
    // rule.
    if (const char* title = titleId > 0 ? languageText(titleId) : nullptr) headerBar.setTitle(title);
    if (hasPanel && panelTextId > 0) {
        if (const char* text = languageText(panelTextId)) {
            panel.label = text;
            panel.invalidate();
        }
    }
}

// The track and fill are reset at the end, so setTrack has to be called again after each layout,
// with the fresh frameRect to place it in.
void BaseSettingDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseDialog::layout(rect, canvas);
    const int w = rect.right - rect.left + 1;
    const int tenth = w * 10 / 100;
    int bottom = bottomBar.bounds().top - 1;
    panel.setShown(hasPanel);
    if (hasPanel) {
        const int s = stripHeight(rect);
        panel.layout(Rect{rect.left, bottom - s, rect.right, bottom}, canvas);
        // Edges are inclusive, so a strip from bottom - s to bottom takes s + 1 rows, and the
        // parts above must end one row before it.
        bottom = bottom - s - 1;
    }
    const int top = headerBar.bounds().bottom + 1;
    decreaseButton.layout(Rect{rect.left, top, rect.left + tenth - 1, bottom}, canvas);
    decreaseArea_ = decreaseButton.bounds();
    // The area that accepts the pen reaches a further tenth of the width towards the middle. On a
    // 480 wide screen the button is laid out at 0 to 47 and reacts up to 95; the increase side is
    // widened in the same way.
    decreaseArea_.right += tenth;
    increaseButton.layout(Rect{rect.right - tenth, top, rect.right, bottom}, canvas);
    increaseArea_ = increaseButton.bounds();
    increaseArea_.left -= tenth;
    middleArea_ = {decreaseButton.bounds().right + 1, top, increaseButton.bounds().left - 1, bottom};
    const int mw = middleArea_.right - middleArea_.left + 1;
    const int mh = middleArea_.bottom - middleArea_.top + 1;
    const int cx = (middleArea_.left + middleArea_.right) / 2;
    const int cy = (middleArea_.top + middleArea_.bottom) / 2;
    // Half extents around the centre: 90 percent of the middle's width and 75 percent of its
    // height. A middle from 48 to 430 is 383 wide, so hx = 344 / 2 = 172 and the frame runs from
    // 67 to 411 around 239.
    const int hx = (mw * 90 / 100) / 2;
    const int hy = (mh * 75 / 100) / 2;
    frameRect_ = {cx - hx, cy - hy, cx + hx, cy + hy};
    frameRadius_ = mh * 5 / 100;
    trackRect_ = kNone;
    fillRect_ = kNone;
}

void BaseSettingDialog::setTrack(int left, int top, int right, int bottom, int value) {
    hasTrack_ = true;
    trackRect_ = {left, top, right, bottom};
    // Comes after trackRect_ is stored, as the fill is computed from it.
    setValue(value);
}

// The margin is 3 percent of the track's width and is used on all four sides. A track 200 wide has
// m = 6 and 188 usable, so 50 percent fills 94, from left + 6 to left + 99. Values above 100 fill
// no more than the usable width, and 0 or less leaves no fill, but value_ keeps the number as
// given.
void BaseSettingDialog::setValue(int percent) {
    value_ = percent;
    const int width = trackRect_.right - trackRect_.left + 1;
    const int m = width * 3 / 100;
    const int usableWidth = width - 2 * m;
    const int filled = std::min(int(int64_t(usableWidth) * percent / 100), usableWidth);
    if (filled > 0) {
        fillRect_ = {trackRect_.left + m, trackRect_.top + m, trackRect_.left + m + filled - 1, trackRect_.bottom - m};
    } else {
        fillRect_ = kNone;
    }
    invalidate();
}

void BaseSettingDialog::paint(RasterCanvas& canvas) {
    BaseDialog::paint(canvas);
    const UIScheme& scheme = UIScheme::current();
    canvas.setClipRect(ClipRect{0, 0, canvas.width(), canvas.height()});
    canvas.setAntialias(true);
    canvas.penWidth = 1;
    canvas.setStrokeColor(scheme.OptionPaneBorderColor);
    canvas.setFillColor(scheme.OptionPaneBackgroundColor);
    const int r = frameRadius_;
    canvas.drawRoundRect(frameRect_.left, frameRect_.top + 2, frameRect_.right, frameRect_.bottom + 2, r, r, r, r,
                         false);
    if (!hasTrack_) return;
    // The track is drawn as an outline only, so the frame's background shows through where the
    // level does not reach.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = 2;
    canvas.setStrokeColor(scheme.ProgressBarBorderColor);
    canvas.drawRoundRect(trackRect_.left, trackRect_.top, trackRect_.right, trackRect_.bottom, r, r, r, r, true);
    // An empty level stops here, as kNone is a marker and not a rect to draw.
    if (fillRect_ == kNone) return;
    canvas.setFillColor(scheme.ProgressBarProgressColor);
    const int half = r / 2;
    canvas.drawRoundRect(fillRect_.left, fillRect_.top, fillRect_.right, fillRect_.bottom, half, half, half, half,
                         true);
}

int BaseSettingDialog::commandAt(UIPoint point) {
    // Lets a tap on the strip report the same command as the Enter key; a hidden or disabled strip
    // falls through to the base.
    if (usable(panel) && panel.bounds().contains(point)) return ENKey_Enter;
    return BaseDialog::commandAt(point);
}

void BaseSettingDialog::handlePointer(int kind, PointerEvent& event) {
    BaseDialog::handlePointer(kind, event);
    const UIPoint point{event.x, event.y};
    // Press and release are each judged by their own position, so what fires depends on where the
    // pen is lifted. A part that is hidden or disabled is passed over.
    if (kind == kPointerPress || kind == kPointerRelease) {
        int code = 27;
        if (usable(panel) && panel.bounds().contains(point)) {
            code = ENKey_Enter;
        } else if (decreaseArea_.contains(point) && usable(decreaseButton)) {
            code = ENKey_Left;
        } else if (increaseArea_.contains(point) && usable(increaseButton)) {
            code = ENKey_Right;
        } else {
            pressedTarget_ = nullptr;
        }
        handleEvent(kind == kPointerPress ? kEventKindKeyDown : kEventKindKeyUp, code);
    } else if (kind == kPointerMove && pressedTarget_ != nullptr && !pressedTarget_->bounds().contains(point)) {
        pressedTarget_->setPressed(false);
        pressedTarget_->invalidate();
        pressedTarget_ = nullptr;
    }
}

void BaseSettingDialog::handleEvent(int kind, intptr_t id) {
    const int code = int(id);
    const bool up = kind == kEventKindKeyUp;
    bool fires = false;
    UIElement* target = nullptr;
    if (code == ENKey_Enter && hasPanel) {
        target = &panel;
        if (up && panel.isVisible()) {
            // The tick changes before handleCommand runs below, so the deriving screen finds the
            // new state there.
            panel.setChecked(!panel.hasFlag(CheckBoxElement::kFlagTicked));
            panel.invalidate();
        }
        fires = up;
    } else if (code == ENKey_Enter) {
        // Without a strip, Enter goes to the part that is pressed, if there is one, and does not
        // fire a command.
        target = pressedTarget_;
    } else if (code == ENKey_Left || code == ENKey_Right) {
        target = code == ENKey_Left ? static_cast<UIElement*>(&decreaseButton) : &increaseButton;
        fires = up;
    }
    pressedTarget_ = target;
    // At most one part looks pressed: the target follows the key down and up, and any other part
    // still pressed is released. A part the deriving screen did not put in buttons gets no such
    // look here.
    for (UIElement* part : buttons) {
        if (part == pressedTarget_) {
            part->setPressed(kind == kEventKindKeyDown);
            part->invalidate();
        } else if (part->hasFlag(kFlagPressed)) {
            part->setPressed(false);
            part->invalidate();
        }
    }
    // The strip is left out because its toggle was already done above.
    if (target != nullptr && target != &panel) {
        if (auto* component = dynamic_cast<UIComponent*>(target)) component->handleEvent(kind, code);
    }
    // A code that fires goes to handleCommand instead of the base's handleEvent, so one release is
    // not handled twice.
    if (fires) {
        handleCommand(code);
    } else {
        BaseDialog::handleEvent(kind, code);
    }
}

void BaseSettingDialog::handleCommand(int code) {
    if (code == ENKey_Yes) {
        // The flag is copied and cleared before close, and no member is touched after it. A Yes
        // with no question pending is swallowed without closing anything.
        const bool leave = leaveQuestionPending;
        leaveQuestionPending = false;
        if (leave) {
            if (DialogStack* stack = dialogStack()) stack->close(this, false);
        }
        return;
    }
    if (code == ENKey_No) {
        leaveQuestionPending = false;
        return;
    }
    BaseDialog::handleCommand(code);
}

}  // namespace korvel
