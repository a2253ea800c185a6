/*
 * Lays out keys from a table and a grid, and turns pen input and ticks into key events for the
 * stack's top dialog. Changes of size, mode or encoding all end in rebuild, which deletes the old
 * keys and makes new ones. A press highlights a key and, unless it is a function key, sends its
 * key down; the release runs a function, moves a multi-tap key to its next character, or sends the
 * key up. The bits in activity_ decide whether ticks are still needed, and clearing one affects
 * the registration only at the next stopListeningIfIdle.
 */
#include "ui/text/OnScreenKeyboard.h"

#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"

#include <algorithm>
#include <climits>

namespace korvel {
namespace {

constexpr KeyGrid kPhoneGrid{3, 4};
constexpr KeyGrid kDigitsGrid{5, 4};
// For modes without a table. Both numbers stay above zero because buildKeys divides by them even
// when the table is empty.
constexpr KeyGrid kNoKeysGrid{10, 5};
constexpr KeyGrid kNumericGrid{4, 3};

}  // namespace

// tables_ points at a table set from the start, so rebuild can run before setLayout has been
// called.
OnScreenKeyboard::OnScreenKeyboard(DialogStack& stack) : stack_(stack), tables_(&keyboardTables("")) {
    setFlag(kFlagContainer, true);
}

OnScreenKeyboard::~OnScreenKeyboard() {
    // stopListeningIfIdle does nothing while an activity bit is set, so the bits go first;
    // otherwise the dialog would keep a pointer to a deleted receiver.
    activity_ = 0;
    stopListeningIfIdle();
    removeAllKeys();
}

void OnScreenKeyboard::setLayout(const char* encoding) {
    if (encoding == nullptr) {
        return;
    }
    tables_ = &keyboardTables(encoding);
    encoding_ = encoding;
    rebuild();
}

void OnScreenKeyboard::loadMode() {
    // Only these three modes are taken as a preference; any other value leaves the choice to the
    // environment's setting.
    if (preferredMode == kKeyboardLetters || preferredMode == kKeyboardQwerty || preferredMode == kKeyboardPhone) {
        mode_ = preferredMode;
    } else {
        const KeyboardLayout layout = toolkitEnvironment().keyboardLayout();
        mode_ = layout == KeyboardLayout::Letters  ? kKeyboardLetters
                : layout == KeyboardLayout::Qwerty ? kKeyboardQwerty
                                                   : kKeyboardPhone;
    }
    rebuild();
}

void OnScreenKeyboard::setMode(int mode) {
    mode_ = std::clamp(mode, int(kKeyboardLetters), int(kKeyboardNumeric));
    rebuild();
}

void OnScreenKeyboard::layout(const Rect& rect, RasterCanvas& canvas) {
    // Stored before rebuild, which hands the canvas to each key it makes.
    canvas_ = &canvas;
    UIComponent::layout(rect, canvas);
    // The offered size is kept apart from bounds_, whose top buildKeys moves down to the
    // keyboard's own. Taking the height from bounds_ at a later rebuild would shrink the keyboard
    // to 60 percent of itself each time.
    availableWidth_ = rect.right - rect.left + 1;
    availableHeight_ = rect.bottom - rect.top + 1;
    rebuild();
}

void OnScreenKeyboard::invalidate() {
    // The keyboard belongs to no dialog: it asks the top one to repaint
    // the area it covers.
    UIElement::invalidate();
    for (const auto& key : keys_) key->invalidate();
    if (UIDialog* top = stack_.top()) {
        top->invalidateRect(bounds_);
    }
}

KeyTable OnScreenKeyboard::tableFor(int mode, bool landscape) const {
    switch (mode) {
        case kKeyboardLetters:
            return landscape ? tables_->lettersLandscape : tables_->letters;
        case kKeyboardQwerty:
            return tables_->qwerty;
        case kKeyboardPhone:
            return tables_->phone;
        case kKeyboardDigits:
            return tables_->digits;
        case kKeyboardSymbols:
            return tables_->symbols;
        case kKeyboardExtended:
            return tables_->extended;
        case kKeyboardCoordinates:
            return tables_->coordinates;
        case kKeyboardNumeric:
            return tables_->numeric;
        default:
            return {};
    }
}

KeyGrid OnScreenKeyboard::gridFor(int mode, bool landscape) const {
    switch (mode) {
        case kKeyboardLetters:
            return landscape ? tables_->lettersLandscapeGrid : tables_->lettersPortraitGrid;
        case kKeyboardQwerty:
            return tables_->qwertyGrid;
        case kKeyboardPhone:
            return kPhoneGrid;
        case kKeyboardDigits:
        case kKeyboardCoordinates:
            return kDigitsGrid;
        case kKeyboardNumeric:
            return kNumericGrid;
        // One table serves both orientations here; the grid changes, and each key record has a
        // span for either one.
        case kKeyboardSymbols:
        case kKeyboardExtended:
            return landscape ? KeyGrid{8, 4} : KeyGrid{6, 5};
        default:
            return kNoKeysGrid;
    }
}

void OnScreenKeyboard::removeAllKeys() {
    // pressedKey_ and multiTapKey_ point into keys_, so both are cleared, and the children
    // detached, before the keys are deleted. A multi-tap under way is dropped without a key up,
    // and the tick registration stays as it is.
    releasePressed();
    multiTapKey_ = nullptr;
    multiTapElapsed_ = 0;
    activity_ &= ~uint32_t(kMultiTapping);
    removeAllChildren();
    keys_.clear();
}

void OnScreenKeyboard::rebuild() {
    removeAllKeys();
    const bool landscape = availableWidth_ > availableHeight_;
    const KeyGrid grid = gridFor(mode_, landscape);
    columns_ = grid.columns;
    rows_ = grid.rows;
    // Before the first layout there is no size, so only the grid is recorded; layout calls rebuild
    // again.
    if (availableWidth_ > 0 && availableHeight_ > 0) {
        const bool fromRight = tables_->rightToLeftRows && (mode_ == kKeyboardLetters || mode_ == kKeyboardQwerty);
        buildKeys(tableFor(mode_, landscape), fromRight);
    }
    invalidate();
}

// Fills the grid row by row, anchored to the bottom edge. An available height of 480 gives a
// keyboard of 288; five rows are then 57 high, and the 3 pixels over make the last row 60. With
// 325 pixels and ten columns a cell is 32 wide, and the key that ends the row gets 5 more.
void OnScreenKeyboard::buildKeys(KeyTable table, bool fromRight) {
    const bool landscape = availableWidth_ > availableHeight_;
    const int keyboardHeight = availableHeight_ * kHeightPercent / 100;
    const int keyWidth = availableWidth_ / columns_;
    const int widthRest = availableWidth_ - columns_ * keyWidth;
    const int keyHeight = keyboardHeight / rows_;
    const int heightRest = keyboardHeight - rows_ * keyHeight;
    const int left = bounds_.left;
    const int right = left + availableWidth_ - 1;
    const int bottom = bounds_.bottom;
    int y = bottom - keyboardHeight + 1;
    int x = fromRight ? right : left;
    int cell = 0;
    int row = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const KeyRecord& record = table[i];
        // A span of zero or less counts as one cell, so every record moves the row on.
        const int span = std::max<int>(landscape ? record.landscapeSpan : record.portraitSpan, 1);
        // The key that ends its row takes the pixels the division left over.
        const bool endsRow = cell + span >= columns_;
        const int width = span * keyWidth + (endsRow ? widthRest : 0);
        const int height = keyHeight + (row == rows_ - 1 ? heightRest : 0);
        auto key = std::make_unique<KeyboardKey>(record, canvas_);
        if (fromRight) {
            // From the right, x is the right edge of the next key. The key that ends a row, and
            // the last key of the table even in a short row, stretches to the left edge instead of
            // using its computed width.
            const int keyLeft = endsRow || i + 1 == table.size() ? left : x - width + 1;
            key->setBounds(keyLeft, y, x, y + height - 1);
            x = keyLeft - 1;
        } else {
            key->setBounds(x, y, x + width - 1, y + height - 1);
            x += width;
        }
        addChild(key.get());
        keys_.push_back(std::move(key));
        cell += span;
        if (cell >= columns_) {
            cell = 0;
            ++row;
            x = fromRight ? right : left;
            y += height;
        }
    }
    // Every character key takes the size that fits the narrowest of them.
    int smallest = INT_MAX;
    for (const auto& key : keys_) {
        if (!key->isFunction() && key->isSingleCharacter()) smallest = std::min(smallest, key->fontSize);
    }
    // Without character keys smallest stays INT_MAX, but then this test matches no key either.
    for (const auto& key : keys_) {
        if (!key->isFunction() && key->isSingleCharacter()) key->fontSize = smallest;
    }
    // From here bounds_ covers just the keyboard, the area that invalidate asks the dialog to
    // repaint.
    bounds_.top = bottom - keyboardHeight + 1;
}

KeyboardKey* OnScreenKeyboard::keyAt(UIPoint point) const {
    for (const auto& key : keys_) {
        if (key->bounds().contains(point)) return key.get();
    }
    return nullptr;
}

void OnScreenKeyboard::releasePressed() {
    if (pressedKey_ != nullptr) {
        pressedKey_->setPressed(false);
        pressedKey_->invalidate();
        pressedKey_ = nullptr;
    }
}

void OnScreenKeyboard::sendToTop(int kind, int code) {
    if (UIDialog* top = stack_.top()) {
        top->handleEvent(kind, code);
    }
}

void OnScreenKeyboard::listen() {
    // One registration serves both activities. The dialog is remembered because another may be on
    // top by the time listening ends, and unregisterEvent has to reach the one registered with.
    if (listeningTo_ == nullptr) {
        listeningTo_ = stack_.top();
        if (listeningTo_ != nullptr) listeningTo_->registerEvent(this);
    }
}

void OnScreenKeyboard::stopListeningIfIdle() {
    if (activity_ != 0 || listeningTo_ == nullptr) {
        return;
    }
    // The dialog may have been closed and deleted meanwhile.
    if (stack_.isOnStack(listeningTo_)) {
        listeningTo_->unregisterEvent(this);
    }
    listeningTo_ = nullptr;
}

void OnScreenKeyboard::startRepeatIfDelete(int code) {
    // repeatCode_ stays untouched: while a key is held, onTick takes the code from pressedKey_.
    if (code == ENKey_Backspace || code == ENKey_Delete) {
        activity_ |= kRepeating;
        repeatElapsed_ = 0;
        listen();
    }
}

void OnScreenKeyboard::pressKey(KeyboardKey* key) {
    releasePressed();
    // Another key ends the old key's cycle, so the old key up goes out before the new key down.
    if (multiTapKey_ != nullptr && multiTapKey_ != key) {
        commitMultiTap();
    }
    pressedKey_ = key;
    key->setPressed(true);
    key->invalidate();
    const int code = key->sentCode();
    // On the phone keypad a first press opens a cycle, and each further press of the same key
    // restarts its time window.
    if (mode_ == kKeyboardPhone && !key->isFunction() && !key->isDelete()) {
        if (multiTapKey_ == nullptr) {
            multiTapKey_ = key;
            activity_ |= kMultiTapping;
            listen();
        }
        multiTapElapsed_ = 0;
    }
    // A function key is only highlighted here; it acts in onRelease, so sliding off it before
    // letting go cancels it.
    if (!key->isFunction()) {
        sendToTop(kEventKindKeyDown, code);
        startRepeatIfDelete(code);
    }
}

void OnScreenKeyboard::onPress(UIPoint point) {
    KeyboardKey* key = keyAt(point);
    if (key == nullptr) {
        releasePressed();
        multiTapKey_ = nullptr;
        activity_ &= ~uint32_t(kMultiTapping);
        stopListeningIfIdle();
        return;
    }
    pressKey(key);
}

void OnScreenKeyboard::onMove(UIPoint point) {
    KeyboardKey* key = keyAt(point);
    if (key == nullptr) {
        releasePressed();
    } else if (key != pressedKey_) {
        // Sliding onto another key counts as pressing it, with the same key down and multi-tap
        // handling.
        pressKey(key);
    }
}

void OnScreenKeyboard::onRelease(UIPoint point) {
    activity_ &= ~uint32_t(kRepeating);
    repeatElapsed_ = 0;
    repeatCode_ = 0;
    KeyboardKey* key = pressedKey_ != nullptr ? pressedKey_ : keyAt(point);
    // A release away from all keys sends no key up and runs no function, even if a key is still
    // highlighted.
    if (keyAt(point) == nullptr || key == nullptr) {
        releasePressed();
        stopListeningIfIdle();
        return;
    }
    releasePressed();
    const int code = key->sentCode();
    if (key->isFunction()) {
        // The mode functions rebuild the keyboard and delete the key, so it must not be used after
        // this call.
        runFunction(key->code());
    } else if (multiTapKey_ == key) {
        // No key up yet: commitMultiTap sends it when the cycle ends.
        sendToTop(kEventKindKeyDown, code);
        key->advanceCharacter();
    } else {
        sendToTop(kEventKindKeyUp, code);
    }
    stopListeningIfIdle();
}

void OnScreenKeyboard::commitMultiTap() {
    // Copied because the member is cleared before the event goes out.
    KeyboardKey* key = multiTapKey_;
    activity_ &= ~uint32_t(kMultiTapping);
    multiTapKey_ = nullptr;
    multiTapElapsed_ = 0;
    if (key != nullptr) {
        key->resetCharacter();
        // The cycle ends as a release of the key would end it without multi-tap.
        sendToTop(kEventKindKeyUp, key->sentCode());
    }
    stopListeningIfIdle();
}

void OnScreenKeyboard::runFunction(uint16_t code) {
    switch (code) {
        case kKeySymbols:
            setMode(kKeyboardSymbols);
            break;
        case kKeyExtended:
            setMode(kKeyboardExtended);
            break;
        case kKeyDigits:
            setMode(kKeyboardDigits);
            break;
        case kKeyLetters:
            loadMode();
            break;
        case kKeyHide:
            hide();
            // hide informs the dialog itself, so the setInputMode below is skipped.
            return;
        default:
            return;
    }
    if (UIDialog* top = stack_.top()) {
        top->setInputMode(mode_);
    }
}

void OnScreenKeyboard::hide() {
    UIDialog* top = stack_.top();
    if (top != nullptr) {
        top->keyboardState = kKeyboardMinimised;
    }
    // The flag goes first, so the repaint finds the keyboard already hidden.
    setFlag(kFlagVisible, false);
    invalidate();
    if (top != nullptr) {
        stack_.prepareTop(top);
        top->setInputMode(mode_);
    }
}

void OnScreenKeyboard::startKeyRepeat(int code) {
    // No key down is sent here; the first comes from onTick once kRepeatDelayMs has passed.
    repeatCode_ = code;
    activity_ |= kRepeating;
    repeatElapsed_ = 0;
    listen();
}

void OnScreenKeyboard::stopKeyRepeat() {
    activity_ &= ~uint32_t(kRepeating);
    repeatCode_ = 0;
    repeatElapsed_ = 0;
    stopListeningIfIdle();
}

void OnScreenKeyboard::onTick() {
    if ((activity_ & kRepeating) != 0) {
        // The count is not reset once the delay has passed, so from then on each tick sends
        // another key down. A held key takes precedence over repeatCode_; with neither, as when
        // the pen slides off a delete key, nothing is sent.
        repeatElapsed_ += kTickPeriod;
        if (repeatElapsed_ >= kRepeatDelayMs) {
            if (pressedKey_ != nullptr) {
                if (!pressedKey_->isFunction()) sendToTop(kEventKindKeyDown, pressedKey_->sentCode());
            } else if (repeatCode_ != 0 && !isKeyboardFunction(uint16_t(repeatCode_))) {
                sendToTop(kEventKindKeyDown, repeatCode_);
            }
        }
    }
    if ((activity_ & kMultiTapping) != 0 && mode_ == kKeyboardPhone && multiTapKey_ != nullptr &&
        pressedKey_ == nullptr) {
        // Time counts only while no key is held, so a long press does not use up the window.
        // Committing may unregister this receiver from within its own tick.
        multiTapElapsed_ += kTickPeriod;
        if (multiTapElapsed_ >= kMultiTapMs) {
            commitMultiTap();
        }
    }
}

}  // namespace korvel
