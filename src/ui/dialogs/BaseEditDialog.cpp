/*
 * Runs a one-line text entry screen whose taps and key presses share one path. A tap on a key or
 * bar button is remembered in pressedKey_ and becomes a key code for handleEvent, where key downs
 * edit the text or light the OK key and key ups run commands through handleCommand. Confirming
 * closes the dialog and then calls the result function. The geometry depends on keyboardState and
 * on where the stack's shared keyboard lies, so the edit area is placed again when the keyboard is
 * brought back. The dialog lends that keyboard its input mode on joining the stack and gives it
 * back on leaving.
 */
#include "ui/dialogs/BaseEditDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/dialogs/KeyboardEntry.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/text/OnScreenKeyboard.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kLanguageTable = 6;
constexpr int kMinFieldHeight = 20;
constexpr int kMinKeyWidth = 32;

// The bounds alone are not enough: a hidden or disabled element keeps its rectangle but must not
// take the tap.
bool pressable(const UIElement& e, UIPoint point) {
    return e.isVisible() && e.hasFlag(kFlagEnabled) && e.bounds().contains(point);
}

}  // namespace

BaseEditDialog::BaseEditDialog(ResultFunction resultFunction, const char* promptText, int maxLength, int mode,
                               const char* initialText, int inputKind, int promptId)
    : editField_(std::make_unique<EditField>(maxLength)),
      maxLength_(maxLength),
      promptText_(promptText != nullptr ? promptText : ""),
      resultFunction_(std::move(resultFunction)),
      promptId_(promptId) {
    addChild(&bottomBar);
    addChild(editField_.get());
    addChild(&okKey);
    addChild(&deleteKey);
    setInputMode(mode);
    setFlag(kFlagOpaque, true);
    // The screen starts with the keyboard shown, so the first layout displays the OK key and hides
    // the bottom bar.
    setKeyboardState(kKeyboardShown, false);
    if (initialText != nullptr) editField_->setText(initialText);
    editField_->select();
    editField_->mode = inputKind;
}

BaseEditDialog::~BaseEditDialog() {
    releaseKeyboard();
    // The children are members of this class and are destroyed before the base destructor runs, so
    // they are detached while they still exist.
    removeAllChildren();
}

OnScreenKeyboard* BaseEditDialog::stackKeyboard() const {
    DialogStack* stack = dialogStack();
    return stack != nullptr ? &stack->keyboard() : nullptr;
}

void BaseEditDialog::joinStack(DialogStack& stack) {
    HeaderDialog::joinStack(stack);
    // Needs the input mode set in the constructor; releaseKeyboard puts back kKeyboardFromSetting,
    // so the next dialog does not inherit this one.
    stack.keyboard().preferredMode = inputMode;
}

void BaseEditDialog::onRemoved() {
    releaseKeyboard();
}

// Reached from both onRemoved and the destructor, so it has to bear being run twice. Without a
// stack it does nothing.
void BaseEditDialog::releaseKeyboard() {
    if (OnScreenKeyboard* keyboard = stackKeyboard()) {
        if (pressedKey_ == &deleteKey) keyboard->stopKeyRepeat();
        keyboard->preferredMode = kKeyboardFromSetting;
    }
}

void BaseEditDialog::onShow() {
    const DialogStack* stack = dialogStack();
    // A screen exactly 240 wide counts as narrow, and so does a dialog that is on no stack.
    const bool wide = stack != nullptr && stack->screenWidth() > BaseDialog::kNarrowScreenWidth;
    bottomBar.setLeftCaption(getString(wide ? leftCaptionWide : leftCaptionNarrow, kLanguageTable));
    bottomBar.setRightCaption(getString(wide ? rightCaptionWide : rightCaptionNarrow, kLanguageTable));
    // Id 0 is a valid table entry; only a negative id selects the text given to the constructor.
    const std::string prompt = promptId_ >= 0 ? std::string(getString(promptId_, kLanguageTable)) : promptText_;
    setTitleText(safeFormat("%s %s", {std::string(getString(kPromptWord, kLanguageTable)), prompt}));
    showOkCaption();
}

void BaseEditDialog::showOkCaption() {
    // The key keeps only a pointer; the language tables may be reloaded.
    okCaption_ = getString(rightCaptionWide, kLanguageTable);
    // Assigning okCaption_ may move its buffer, so the key gets the pointer again after each
    // change.
    okKey.setCaption(okCaption_.c_str());
}

void BaseEditDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    HeaderDialog::layout(rect, canvas);
    const int h = rect.bottom - rect.top + 1;
    // The bar takes 15 percent of the height: with h = 320 its top lies 48 above the bottom edge.
    // It must be placed before layoutEditArea, which may read its top.
    bottomBar.setBounds(rect.left, rect.bottom - h * 15 / 100, rect.right, rect.bottom);
    layoutEditArea();
    bottomBar.setFlag(kFlagVisible, keyboardState != kKeyboardShown);
    applyColours();
}

// Runs on every layout, so a changed scheme shows at the next one.
void BaseEditDialog::applyColours() {
    const UIScheme& s = UIScheme::current();
    okKey.colours[0] = {true, s.OptionPaneButtonTopMiddleFromColor, s.OptionPaneButtonTopMiddleToColor,
                        s.OptionPaneButtonMiddleBottomFromColor, s.OptionPaneButtonMiddleBottomToColor};
    deleteKey.colours[0] = {true, s.HeaderBackBtnBackgroundFromColor, s.HeaderBackBtnBackgroundToColor,
                            s.HeaderBackBtnBackgroundFromColor, s.HeaderBackBtnBackgroundToColor};
    deleteKey.shapeOwnColour = false;
    deleteKey.shapeColour = s.HeaderBackBtnShapeColor;
}

// Works from the bounds of the last layout, because ShowKeyboard calls it without a new one.
// Rectangles include their right and bottom edges, hence the + 1 and - 1 terms.
void BaseEditDialog::layoutEditArea() {
    const Rect& b = bounds_;
    const OnScreenKeyboard* keyboard = stackKeyboard();
    const bool keyboardPlaced = keyboard != nullptr && !keyboard->bounds().isEmpty();
    const int top = headerBar.bounds().bottom + 1;
    int bottom;
    if (keyboardState == kKeyboardShown) {
        // The area ends one row above the keyboard, or at the dialog's own bottom edge while the
        // keyboard has no bounds yet.
        bottom = (keyboardPlaced ? keyboard->bounds().top : b.bottom + 1) - 1;
        bottomBar.setFlag(kFlagVisible, false);
        okKey.setFlag(kFlagVisible, true);
    } else {
        // The field keeps its place whether the keyboard is open or not.
        bottom = (keyboardPlaced ? keyboard->bounds().top : bottomBar.bounds().top) - 1;
        bottomBar.setFlag(kFlagVisible, true);
        okKey.setFlag(kFlagVisible, false);
        if (keyboardState == kKeyboardMinimised) bottomBar.setMode(IconToolBar::kModeKeyboard);
    }
    editArea_ = Rect{0, top, b.right, bottom};
    const int areaHeight = bottom - top + 1;
    const int areaWidth = editArea_.right - editArea_.left + 1;
    // With a 240 wide dialog and an area from row 32 to 199, the height is 168, so fh is 67 and kw
    // is 48. The field then spans 2 to 189 across and 34 to 101 down, and the delete key 191 to
    // 237.
    const int fh = std::max(areaHeight * 40 / 100, kMinFieldHeight);
    const int kw = std::max((b.right - b.left + 1) * 20 / 100, kMinKeyWidth);
    const Rect& a = editArea_;
    const bool mirrored = hasFlag(kFlagRightToLeft);
    deleteKey.shape = &builtinShape(mirrored ? BuiltinShape::ArrowBackMirrored : BuiltinShape::ArrowBack);
    deleteKey.shapeWidthPercent = 35;
    deleteKey.shapeHeightPercent = 100;
    deleteKey.setFlag(kFlagVisible, true);
    // In right-to-left layout the delete key moves to the left edge and is placed first, since the
    // field starts from its right side; otherwise the field comes first.
    if (mirrored) {
        deleteKey.setBounds(a.left + 2, a.top + 2, a.left + kw + 2, a.top + fh + 2);
        editField_->setBounds(deleteKey.bounds().right + 2, a.top + 2, a.right - 2, a.top + fh + 2);
    } else {
        editField_->setBounds(a.left + 2, a.top + 2, a.right - kw - 2, a.top + fh + 2);
        const Rect& f = editField_->bounds();
        deleteKey.setBounds(f.right + 2, f.top, b.right - 2, f.bottom);
    }
    showOkCaption();
    const int okHeight = areaHeight * 35 / 100;
    // Halving before doubling keeps the width even, so the key centres exactly: 240 gives 96, from
    // 72 to 167.
    const int okWidth = 2 * (areaWidth * 40 / 200);
    const int okLeft = (b.left + b.right + 1) / 2 - okWidth / 2;
    const int space = a.bottom - editField_->bounds().bottom;
    // Centres the key in the space left under the field: with the field ending at 101, the area at
    // 199 and a key height of 58, the top is 101 + (98 - 58) / 2 = 121.
    const int okTop = editField_->bounds().bottom + (space - okHeight) / 2;
    okKey.setBounds(okLeft, okTop, okLeft + okWidth - 1, okTop + okHeight - 1);
}

int BaseEditDialog::commandAt(UIPoint point) {
    if (pressable(okKey, point)) return ENKey_Soft2;
    if (pressable(deleteKey, point)) return ENKey_Backspace;
    return 0;
}

UIElement* BaseEditDialog::pressableAt(UIPoint point) {
    UIElement* const candidates[] = {&bottomBar.leftButton, &bottomBar.rightButton, &bottomBar.middleButton, &okKey,
                                     &deleteKey};
    for (UIElement* e : candidates) {
        const bool onBar = e != &okKey && e != &deleteKey;
        // Buttons of a hidden bar are skipped whatever their own flags say, as the keyboard may
        // cover that place.
        if (onBar && !bottomBar.isVisible()) continue;
        if (pressable(*e, point)) return e;
    }
    return nullptr;
}

void BaseEditDialog::setPressedLook(UIElement* key, bool pressed) {
    key->setPressed(pressed);
    key->invalidate();
}

void BaseEditDialog::releasePressedKey() {
    if (pressedKey_ == nullptr) return;
    if (pressedKey_ == &deleteKey) {
        if (OnScreenKeyboard* keyboard = stackKeyboard()) keyboard->stopKeyRepeat();
    }
    setPressedLook(pressedKey_, false);
    pressedKey_ = nullptr;
}

// The OK key and the right bar button send the same code, so both confirm through handleCommand.
void BaseEditDialog::sendRelease(UIElement* key) {
    if (key == &bottomBar.leftButton) {
        handleEvent(kEventKindKeyUp, ENKey_Soft1);
    } else if (key == &bottomBar.rightButton || key == &okKey) {
        handleEvent(kEventKindKeyUp, ENKey_Soft2);
    } else if (key == &bottomBar.middleButton) {
        handleEvent(kEventKindKeyUp, middleButtonKey(bottomBar));
    } else if (key == &deleteKey) {
        handleEvent(kEventKindKeyUp, ENKey_Backspace);
    }
}

void BaseEditDialog::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    if (kind == kPointerPress) {
        if (UIElement* key = pressableAt(point)) {
            // A second press without a release in between drops the earlier key first, which also
            // ends a running delete repeat.
            releasePressedKey();
            if (key == &deleteKey) {
                // The first backspace goes before the key counts as held, so
                // that the repeat's key downs leave it pressed.
                handleEvent(kEventKindKeyDown, ENKey_Backspace);
                if (OnScreenKeyboard* keyboard = stackKeyboard()) keyboard->startKeyRepeat(ENKey_Backspace);
            }
            pressedKey_ = key;
            setPressedLook(key, true);
        }
    } else if (kind == kPointerRelease) {
        if (pressedKey_ != nullptr && pressedKey_->isVisible() && pressedKey_->hasFlag(kFlagPressed)) {
            UIElement* key = pressedKey_;
            // The key is let go before its code is sent, because that code may run a command that
            // closes the dialog.
            releasePressedKey();
            sendRelease(key);
        }
    }
    // A pen that left the held key lets it go (and stops the delete repeat).
    if (pressedKey_ != nullptr && !pressedKey_->bounds().contains(point)) releasePressedKey();
}

void BaseEditDialog::handleEvent(int kind, intptr_t id) {
    const int code = int(id);
    // Every kind other than key down is treated as a release. Commands run here, so holding Enter
    // does not confirm until it is let go.
    if (kind != kEventKindKeyDown) {
        if (pressedKey_ != nullptr && pressedKey_->isVisible()) setPressedLook(pressedKey_, false);
        switch (code) {
            case ENKey_Enter:
            case ENKey_Soft1:
            case ENKey_Soft2:
            case ENKey_ShowKeyboard:
            case ENKey_Soft3:
                handleCommand(code);
                return;
            case ENKey_HideKeyboard:
                return;
            default:
                break;
        }
        // Global commands (negative codes) still close or leave the screen.
        if (code < 0) {
            UIDialog::handleEvent(kind, id);
        } else {
            editField_->handleEvent(kind, id);
        }
        return;
    }
    // A held delete key keeps its state while its repeat sends key downs.
    if (!(code == ENKey_Backspace && pressedKey_ == &deleteKey)) pressedKey_ = nullptr;
    switch (code) {
        case ENKey_Enter:
        case ENKey_Soft2:
            // The OK key is visible only with the keyboard shown; otherwise there is nothing to
            // light.
            if (keyboardState == kKeyboardShown) {
                pressedKey_ = &okKey;
                setPressedLook(&okKey, true);
            }
            return;
        case ENKey_HideKeyboard:
            return;
        default:
            editField_->handleEvent(kind, id);
    }
}

void BaseEditDialog::handleCommand(int code) {
    DialogStack* stack = dialogStack();
    switch (code) {
        case ENKey_Enter:
        case ENKey_Soft2:
            if (stack == nullptr) return;
            // Closing comes first so that stack->top() no longer yields this dialog when the
            // result function is called.
            stack->close(this, false);
            if (resultFunction_) resultFunction_(stack->top(), editField_->text(), *stack);
            return;
        case ENKey_Soft1:
        case ENKey_Soft3:
            // Cancelling closes without calling the result function, so the opener gets no text.
            if (stack != nullptr) stack->close(this, false);
            return;
        case ENKey_ShowKeyboard:
            showKeyboardOver(*this, bottomBar);
            invalidate();
            // Has to follow showKeyboardOver, since the placement reads the keyboard's state and
            // bounds.
            layoutEditArea();
            return;
        default:
            UIDialog::handleCommand(code);
    }
}

}  // namespace korvel
