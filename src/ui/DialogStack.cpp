/*
 * Keeps the dialogs as a singly linked list from root to top, feeds them input and ticks, and
 * repaints what became dirty. Key, pointer and tick handlers pass the event to the top dialog and
 * normally finish by deleting closed dialogs and flushing. Closing without keep only moves a
 * dialog to the pending list, because its own handler may still be running; purgePending deletes
 * it later. Both lists use the same next pointer, so a dialog can be on only one of them. Painting
 * goes into the frame first, and the changed parts are then copied to the display.
 */
#include "ui/DialogStack.h"

#include "core/events/AppEvents.h"
#include "graphics/canvas/RasterCanvas.h"
#include "platform/Clock.h"
#include "ui/DialogId.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/TickReceiver.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/text/OnScreenKeyboard.h"

#include <algorithm>
#include <cstring>

namespace korvel {
DialogStack::DialogStack(std::string_view fontFolder, StackHost& host)
    : host_(host),
      canvas_(std::make_unique<RasterCanvas>(fontFolder)),
      keyboard_(std::make_unique<OnScreenKeyboard>(*this)) {
    keyboard_->setFlag(kFlagVisible, false);
    periodicListeners_.reserve(10);
}

DialogStack::~DialogStack() {
    macroRecorder_.recordEnd();
    // The dialogs are only detached here, not deleted; destroyAll is the call that deletes them.
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        d->setDialogStack(nullptr);
    }
    // The keyboard, destroyed after this, then finds no dialog to leave.
    root_ = nullptr;
    top_ = nullptr;
    tickTimer_.cancel();
}

bool DialogStack::isOnStack(const UIDialog* dialog) const {
    for (const UIDialog* d = root_; d != nullptr; d = d->next) {
        if (d == dialog) {
            return true;
        }
    }
    return false;
}

void DialogStack::show(UIDialog* dialog) {
    // A locked stack ignores the call and takes no hold of the dialog.
    if (locked || dialog == nullptr) {
        return;
    }
    dialog->next = nullptr;
    if (top_ != nullptr) {
        top_->setActive(false);
        top_->next = dialog;
    } else {
        root_ = dialog;
    }
    top_ = dialog;
    // The dialog is linked, on top and knows its stack before prepareTop runs, so its onShow and
    // layout can already ask the stack about it.
    dialog->setDialogStack(this);
    prepareTop(dialog);
    dialog->setActive(true);
    macroRecorder_.recordDialog(*dialog);
}

void DialogStack::prepare(UIDialog* dialog) {
    // While insertAbove prepares a covered dialog, onShow and layout see the anchor as the top
    // instead of the real one, which is put back at the end.
    UIDialog* const savedTop = top_;
    if (preparationTop_ != nullptr) {
        top_ = preparationTop_;
    }
    dialog->onShow();
    dialog->setBounds(screenRect_);
    dialog->layout(screenRect_, *canvas_);
    dialog->invalidate();
    top_ = savedTop;
}

// Leaves top_ as it was, so each caller sets it afterwards. With A, B and C above the dialog, the
// pending list ends up as C, B, A, and purgePending deletes the highest first.
void DialogStack::pendAbove(UIDialog* dialog) {
    std::vector<UIDialog*> above;
    // Collected first, because moveToPending overwrites the next pointer this walk follows.
    for (UIDialog* d = dialog->next; d != nullptr; d = d->next) {
        above.push_back(d);
    }
    dialog->next = nullptr;
    for (UIDialog* d : above) {
        moveToPending(d);
    }
}

// A kept dialog gets no onRemoved call and belongs to the caller again; the other kind is deleted
// at the next purge.
void DialogStack::leave(UIDialog* dialog, bool keep) {
    if (keep) {
        dialog->setActive(false);
        dialog->setDialogStack(nullptr);
    } else {
        moveToPending(dialog);
    }
}

void DialogStack::close(UIDialog* dialog, bool keep) {
    if (root_ == nullptr || dialog == nullptr) {
        return;
    }
    if (dialog == root_) {
        // Whatever lay above the root goes too, so nothing is left unowned.
        pendAbove(root_);
        // Both ends are cleared before leave, so an onRemoved that asks the stack finds it empty.
        root_ = nullptr;
        top_ = nullptr;
        leave(dialog, keep);
        return;
    }
    UIDialog* previous = root_;
    // For a dialog that is not on the stack the walk ends with null: nothing is unlinked, and only
    // the present top is repainted and activated.
    while (previous != nullptr && previous->next != dialog) {
        previous = previous->next;
    }
    if (previous != nullptr) {
        previous->next = dialog->next;
        if (dialog == top_) {
            top_ = previous;
        }
        // Cut before leave, as a kept dialog would otherwise still point into the stack.
        dialog->next = nullptr;
        leave(dialog, keep);
    }
    top_->invalidate();
    top_->setActive(true);
}

// The caller must already have unlinked the dialog, since its next pointer now serves the pending
// list. onRemoved runs before the stack is taken away, so the dialog can still reach it there.
void DialogStack::moveToPending(UIDialog* dialog) {
    dialog->next = pendingHead_;
    pendingHead_ = dialog;
    dialog->setActive(false);
    dialog->onRemoved();
    dialog->setDialogStack(nullptr);
}

void DialogStack::purgePending() {
    while (pendingHead_ != nullptr) {
        UIDialog* dialog = pendingHead_;
        // The head moves on before the delete, so a destructor that puts another dialog on the
        // list finds it intact.
        pendingHead_ = dialog->next;
        delete dialog;
    }
}

// The dialog itself stays and becomes the top; a dialog not on the stack changes nothing.
void DialogStack::popTo(UIDialog* dialog) {
    if (root_ == nullptr || dialog == nullptr || !isOnStack(dialog)) {
        return;
    }
    pendAbove(dialog);
    top_ = dialog;
    dialog->invalidate();
    dialog->setActive(true);
}

void DialogStack::closeToRoot() {
    if (root_ == nullptr) {
        return;
    }
    pendAbove(root_);
    top_ = root_;
    root_->setActive(true);
    root_->invalidate();
}

// Deletes at once instead of waiting for the end of the input, so a dialog's handler must not
// touch its dialog after calling this. The root is deleted directly, without the onRemoved call
// that the dialogs above it get.
void DialogStack::destroyAll() {
    if (root_ != nullptr) {
        pendAbove(root_);
        purgePending();
        UIDialog* const oldRoot = root_;
        root_ = nullptr;
        top_ = nullptr;
        delete oldRoot;
    }
    // Takes what was pending on an empty stack, or what the root's destructor added.
    purgePending();
}

// Exchanges the root and leaves the dialogs above it in place: with R, A, B on the stack, a new N
// gives N, A, B, and naming A gives A, B. The old root is kept or pended as in close.
void DialogStack::makeRoot(UIDialog* dialog, bool keep) {
    if (dialog == nullptr) {
        return;
    }
    UIDialog* const oldRoot = root_;
    if (oldRoot != dialog) {
        // A dialog directly above the old root already has the right successor; a new one takes
        // over the old root's.
        if (oldRoot != nullptr && oldRoot->next != dialog) {
            dialog->next = oldRoot->next;
        }
        root_ = dialog;
        if (oldRoot != nullptr) {
            oldRoot->next = nullptr;
            leave(oldRoot, keep);
        }
    }
    dialog->setDialogStack(this);
    // Without a successor the new root is also the top, as when the stack was empty or held only
    // the old root.
    if (dialog->next == nullptr) {
        top_ = dialog;
    }
    prepareTop(top_);
    top_->setActive(true);
}

void DialogStack::insertAbove(UIDialog* dialog, UIDialog* anchor) {
    if (dialog == nullptr) {
        return;
    }
    // Above the top, the new dialog simply becomes the top.
    if (anchor == nullptr || anchor == root_ || anchor == top_ || !isOnStack(anchor)) {
        show(dialog);
        return;
    }
    anchor->setActive(false);
    dialog->next = anchor->next;
    anchor->next = dialog;
    dialog->setDialogStack(this);
    // The real top stays active and on top; the inserted dialog is laid out now but not activated.
    preparationTop_ = anchor;
    prepare(dialog);
    preparationTop_ = nullptr;
}

// The root answers itself, so null means that the dialog is null or not on the stack.
UIDialog* DialogStack::previousOf(const UIDialog* dialog) const {
    if (dialog == nullptr) {
        return nullptr;
    }
    if (dialog == root_) {
        return root_;
    }
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        if (d->next == dialog) {
            return d;
        }
    }
    return nullptr;
}

// Searches upwards from the root, so of several dialogs of one class the lowest is found.
UIDialog* DialogStack::findByName(const char* name) const {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        if (std::strcmp(d->getClassName(), name) == 0) {
            return d;
        }
    }
    return nullptr;
}

void DialogStack::relayoutAll() {
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        d->setBounds(screenRect_);
        d->layout(screenRect_, *canvas_);
        d->onShow();
    }
    if (top_ != nullptr) {
        top_->invalidate();
    }
}

// Unlike relayoutAll this leaves bounds and layout alone and only runs onShow again.
void DialogStack::reloadAll() {
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        d->onShow();
    }
    if (top_ != nullptr) {
        top_->invalidate();
    }
}

void DialogStack::closeMarked() {
    // Collected first, as close changes the links. When the root is marked it comes first and
    // takes all others along; close then returns at once for the rest, because root_ is null.
    std::vector<UIDialog*> marked;
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        if (d->closeMarked) {
            marked.push_back(d);
        }
    }
    for (UIDialog* d : marked) {
        close(d, false);
    }
}

void DialogStack::addPeriodicListener(UIDialog* dialog) {
    if (std::find(periodicListeners_.begin(), periodicListeners_.end(), dialog) != periodicListeners_.end()) {
        return;
    }
    periodicListeners_.push_back(dialog);
    // Also armed here when the first listeners came before the timer service.
    if (periodicListeners_.size() == 1 || tickTimer_.id() == 0) {
        tickTimer_.restartOnce(TickReceiver::kTickPeriod, &DialogStack::onTickTimer, this);
    }
}

void DialogStack::removePeriodicListener(UIDialog* dialog) {
    std::erase(periodicListeners_, dialog);
    // Without listeners the tick stops, and with it the idle count that starts the demo.
    if (periodicListeners_.empty()) {
        tickTimer_.cancel();
    }
}

void DialogStack::onScreenResized(int width, int height) {
    if (width == screenWidth_ && height == screenHeight_) {
        return;
    }
    // Set before allocateFrame, which sizes the frame by these two fields.
    screenWidth_ = uint16_t(width);
    screenHeight_ = uint16_t(height);
    releaseFrame();
    allocateFrame();
    canvas_->resize(width, height);
    // The canvas must get the new frame, as the old pixels have been released.
    canvas_->setPixels(frame);
    // Right and bottom are inclusive: 320 x 240 gives 0, 0, 319, 239.
    screenRect_ = Rect{0, 0, width - 1, height - 1};
    keyboard_->layout(screenRect_, *canvas_);
    for (UIDialog* d = root_; d != nullptr; d = d->next) {
        d->setBounds(screenRect_);
        d->layout(d->bounds(), *canvas_);
        d->invalidate();
    }
}

void DialogStack::flush() {
    if (suspended != 0 || top_ == nullptr) {
        return;
    }
    // Has to come before the paint, since it can add dirty rectangles to the top dialog.
    if (waitShown_) {
        prepareWaitIndicator();
    }
    if (top_->isDirty()) {
        top_->paint(*canvas_);
        flushKeyboard();
        if (waitShown_) {
            wait_.paint(*canvas_);
        }
    }
    if (toolkitEnvironment().screenOutputOn()) {
        // On a 320 x 240 screen the limit is 76800 * 40 / 100 = 30720 pixels; from that dirty area
        // on, one full copy replaces the single rectangles.
        const uint32_t limit = uint32_t(screenWidth_) * screenHeight_ * kFullCopyPercent / 100;
        if (top_->dirtyArea < limit) {
            for (const Rect& r : top_->dirtyRects) {
                copyToScreen(&r, false);
            }
        } else {
            copyToScreen(&screenRect_, false);
        }
    }
    top_->dirtyRects.reset();
    top_->dirtyArea = 0;
    top_->setFlag(kFlagDirty, false);
}

void DialogStack::showWaitIndicator() {
    if (waitShown_) {
        return;
    }
    waitShown_ = true;
    wait_.frame = 0;
    wait_.stale = true;
    invalidateWaitIndicator();
}

void DialogStack::hideWaitIndicator() {
    if (!waitShown_) {
        return;
    }
    waitShown_ = false;
    wait_.frame = 0;
    // The saved background may be older than the dialog: paint it anew.
    if (top_ != nullptr) {
        top_->invalidate();
    }
}

void DialogStack::placeWaitIndicator() {
    Rect area = screenRect_;
    if (keyboardOpen() && keyboard_->bounds().top > area.top) {
        // Bounds are inclusive, so a keyboard starting at row 140 leaves rows 0 to 139 for the
        // mark.
        area.bottom = keyboard_->bounds().top - 1;
    }
    wait_.placeCentred(area);
}

void DialogStack::invalidateWaitIndicator() {
    if (top_ == nullptr) {
        return;
    }
    placeWaitIndicator();
    wait_.setFlag(kFlagDirty, true);
    top_->invalidateRect(wait_.bounds());
}

void DialogStack::prepareWaitIndicator() {
    placeWaitIndicator();
    const Rect& mark = wait_.bounds();
    // The rectangle equal to the mark is the one the indicator itself adds on every tick; counting
    // it would make the saved background stale at each frame.
    const bool changedBelow = std::any_of(top_->dirtyRects.begin(), top_->dirtyRects.end(),
                                          [&mark](const Rect& r) { return r != mark && Rect::intersects(r, mark); });
    if (changedBelow) {
        wait_.stale = true;
        top_->invalidateIntersecting(mark);
    }
}

bool DialogStack::keyboardOpen() const {
    return top_ != nullptr && top_->keyboardState == kKeyboardShown;
}

void DialogStack::flushKeyboard() {
    OnScreenKeyboard& keyboard = *keyboard_;
    // The dialog painted under an open keyboard covers its keys.
    const bool covered = std::any_of(top_->dirtyRects.begin(), top_->dirtyRects.end(),
                                     [&](const Rect& r) { return Rect::intersects(r, keyboard.bounds()); });
    if (keyboardOpen() && covered) {
        keyboard.invalidate();
    }
    if (!keyboard.isDirty()) {
        return;
    }
    if (keyboardOpen()) {
        keyboard.setFlag(kFlagVisible, true);
        // Rebuilding drops a pressed key: only a new input mode rebuilds.
        if (keyboardInputMode_ != top_->inputMode) {
            keyboardInputMode_ = top_->inputMode;
            if (keyboardInputMode_ == kKeyboardFromSetting) {
                keyboard.loadMode();
            } else {
                keyboard.setMode(keyboardInputMode_);
            }
        }
        keyboard.paint(*canvas_);
    } else {
        keyboard.setFlag(kFlagVisible, false);
    }
    keyboard.setFlag(kFlagDirty, false);
}

int DialogStack::mirrorSoftKey(int key) {
    if (!toolkitEnvironment().rightToLeft()) {
        return key;
    }
    if (key == ENKey_Soft1) return ENKey_Soft2;
    if (key == ENKey_Soft2) return ENKey_Soft1;
    return key;
}

// Only a replayed key with an extra of zero or more goes through handleKey; live keys and a
// negative extra take handleEvent.
void DialogStack::deliverKey(int kind, int key, bool live, int extra) {
    if (top_ == nullptr) {
        return;
    }
    if (!live && extra >= 0) {
        top_->handleKey(extra, kind, key);
    } else {
        top_->handleEvent(kind, key);
    }
}

void DialogStack::endInput() {
    purgePending();
    flush();
}

void DialogStack::recordKey(int kind, int key, bool live, int extra) {
    if (live && macroRecorder_.isRecording()) {
        macroRecorder_.recordKey(kind, key, extra);
        macroRecorder_.restartClock();
    }
}

void DialogStack::recordPointer(int kind, UIPoint point, bool live) {
    if (live && top_ != nullptr && macroRecorder_.isRecording()) {
        macroRecorder_.recordPointer(*top_, kind, point);
        // Moves are recorded but leave the clock running; only a press or a release restarts it.
        if (kind != kPointerMove) {
            macroRecorder_.restartClock();
        }
    }
}

void DialogStack::onKeyDown(int key, bool live, int extra) {
    // Volume keys return early: they are not recorded, do not stop the demo or reset the idle
    // count, and skip the keypad.
    if (key == ENKey_VolumeUp || key == ENKey_VolumeDown) {
        if (top_ != nullptr && top_->takesVolumeKeys()) {
            host_.changeVolume(key == ENKey_VolumeUp ? 1 : -1);
        } else if (top_ != nullptr) {
            top_->handleEvent(kEventKindKeyDown, key);
        }
        return;
    }
    // Recorded as it arrived, before keypad and mirroring, because a replayed key passes through
    // both again.
    recordKey(kEventKindKeyDown, key, live, extra);
    if (live && !macroRecorder_.isRecording()) {
        host_.stopDemo();
    }
    if (live) {
        idleCounter = 0;
    }
    if (keypad_) {
        // The edit fields append what they are given: a second press of a
        // tap key takes back the letter of the first.
        if (keypad_->replacesPending(key)) deliverKey(kEventKindKeyDown, ENKey_Backspace, live, extra);
        key = keypad_->translate(key);
    }
    deliverKey(kEventKindKeyDown, mirrorSoftKey(key), live, extra);
    endInput();
}

void DialogStack::onKeyUp(int key, bool live, int extra) {
    if (key == ENKey_VolumeUp || key == ENKey_VolumeDown) {
        return;
    }
    recordKey(kEventKindKeyUp, key, live, extra);
    if (live) {
        host_.restartScreensaver();
        idleCounter = 0;
    }
    if (keypad_) {
        // The press of a multi-tap key gave its letter; its commit follows.
        if (keypad_->isPending() || keypad_->isTapKey(key)) {
            endInput();
            return;
        }
        key = keypad_->translate(key);
    }
    deliverKey(kEventKindKeyUp, mirrorSoftKey(key), live, extra);
    // Only marks the keyboard for painting; flushKeyboard then shows or hides it by the state of
    // the top dialog.
    if (key == ENKey_ShowKeyboard) {
        keyboard_->setFlag(kFlagVisible, true);
        keyboard_->invalidate();
    }
    endInput();
}

void DialogStack::useKeypad(bool on) {
    // Switching on twice keeps the present keypad and any letter pending in it.
    if (on && !keypad_) {
        // The cast is needed because KeypadHost is a private base, which make_unique could not
        // convert to by itself.
        keypad_ = std::make_unique<WinKeypad>(static_cast<KeypadHost&>(*this));
    } else if (!on) {
        keypad_.reset();
    }
}

KeypadKeys DialogStack::topDialogKeys() {
    return top_ != nullptr ? top_->keypadKeys() : KeypadKeys::Letters;
}

void DialogStack::sendToTop(int kind, int code) {
    if (top_ != nullptr) {
        top_->handleEvent(kind, code);
        endInput();
    }
}

std::string DialogStack::keyboardEncoding() {
    return keyboardOpen() ? keyboard_->encoding() : std::string();
}

bool DialogStack::rightToLeft() {
    return toolkitEnvironment().rightToLeft();
}

void DialogStack::onPointerDown(UIPoint point, bool live) {
    pressClock_.start();
    recordPointer(kPointerPress, point, live);
    if (top_ != nullptr) {
        top_->pointerPress(point);
    }
    if (live && !macroRecorder_.isRecording()) {
        host_.stopDemo();
    }
    if (live) {
        pointerState = kPointerPress;
        idleCounter = 0;
    }
    // Read after the dialog took the press, so a keyboard which that press opened or closed counts
    // in its new state.
    strokeOnKeyboard_ = keyboardOpen();
    if (strokeOnKeyboard_) {
        keyboard_->onPress(point);
    }
    if (gesturesEnabled) {
        stroke_.addPoint(point);
    }
    endInput();
}

void DialogStack::onPointerMove(UIPoint point, bool live) {
    if (pointerState == kPointerPress) {
        recordPointer(kPointerMove, point, live);
    }
    if (live) {
        idleCounter = 0;
    }
    if (strokeOnKeyboard_) {
        keyboard_->onMove(point);
    }
    if (top_ != nullptr) {
        top_->pointerMove(point);
    }
    if (pointerState == kPointerPress && gesturesEnabled) {
        stroke_.addPoint(point);
    }
    purgePending();
    // Such a dialog gets no flush from here during a move.
    if (top_ != nullptr && top_->drawsWhileDragging()) {
        return;
    }
    flush();
}

void DialogStack::onPointerRelease(UIPoint point, bool live) {
    host_.restartScreensaver();
    recordPointer(kPointerRelease, point, live);
    if (live) {
        pointerState = kPointerRelease;
        idleCounter = 0;
    }
    bool swiped = false;
    if (gesturesEnabled) {
        stroke_.addPoint(point);
        strokeClock_ = Stopwatch();
        Swipe swipe;
        stroke_.classify(swipe);
        stroke_.clear();
        if (swipe.direction != kSwipeNone && top_ != nullptr) {
            top_->onSwipe(swipe.direction, swipe.speed, swipe.start, swipe.end);
        }
        swiped = swipe.direction != kSwipeNone;
    }
    // A swipe takes the place of the release for the dialog, while a keyboard that took the press
    // gets its release either way.
    if (!swiped && top_ != nullptr) {
        top_->pointerRelease(point);
    }
    if (strokeOnKeyboard_) {
        strokeOnKeyboard_ = false;
        keyboard_->onRelease(point);
    }
    endInput();
}

void DialogStack::onTickTimer(uint32_t /*id*/, void* stack) {
    static_cast<DialogStack*>(stack)->tick();
}

void DialogStack::countIdleTime() {
    const uint32_t limit = host_.demoIdleLimit();
    if (limit == 0) {
        return;
    }
    if (idleCounter < limit) {
        // Each tick adds 100 and input sets the count back to 0: with a limit of 1000 the demo
        // starts on the tenth tick without input.
        idleCounter += 100;
    }
    if (idleCounter >= limit) {
        host_.startDemo();
        idleCounter = 0;
    }
}

void DialogStack::tick() {
    const uint32_t started = platform::Clock::now();
    // A receiver may close a dialog or leave the list: walk copies.
    const std::vector<UIDialog*> listeners = periodicListeners_;
    for (UIDialog* listener : listeners) {
        // Only the top dialog's receivers are ticked, plus the one receiver a covered root may
        // name; listed dialogs in between are passed over.
        if (listener == top_) {
            const std::vector<TickReceiver*> receivers = listener->tickReceivers();
            for (TickReceiver* receiver : receivers) {
                // A receiver may close its dialog or delete others (a list
                // rebuilding its rows): call only those still registered.
                if (listener != top_) break;
                const std::vector<TickReceiver*>& live = listener->tickReceivers();
                if (std::find(live.begin(), live.end(), receiver) == live.end()) continue;
                receiver->onTick();
            }
        } else if (listener == root_) {
            if (TickReceiver* receiver = listener->coveredTickReceiver()) {
                receiver->onTick();
            }
        }
    }
    if (waitShown_) {
        wait_.advance();
        invalidateWaitIndicator();
    }
    countIdleTime();
    endInput();
    // The last listener may have left during this tick; arming the timer again would undo its
    // cancel.
    if (periodicListeners_.empty()) {
        return;
    }
    // Keep a steady rhythm: the next tick comes 90 ms after this one began.
    const uint32_t took = platform::Clock::now() - started;
    // A tick that took 25 ms is followed after 65 ms; one that took 90 ms or more is followed
    // after 1 ms, so the subtraction cannot wrap below zero.
    const uint32_t delay = took < TickReceiver::kTickPeriod ? TickReceiver::kTickPeriod - took : 1;
    tickTimer_.restartOnce(delay, &DialogStack::onTickTimer, this);
}

}  // namespace korvel
