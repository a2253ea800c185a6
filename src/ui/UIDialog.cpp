/*
 * Gathers invalidated rectangles in dirtyRects as they climb the element tree, and paint later
 * tests the registered regions against that list. Tick receivers may register before or after the
 * dialog is shown: the dialog is a periodic listener of its stack just while it has both a stack
 * and at least one receiver, and setDialogStack, registerEvent and unregisterEvent share that
 * rule. Key releases pass through handleEvent to handleCommand, which acts on the stack and its
 * host and so needs a stack to be set.
 */
#include "ui/UIDialog.h"

#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/ElementColours.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/ToolkitEnvironment.h"

#include <algorithm>

namespace korvel {

int UIDialog::lastGlobalCommand = 0;

UIDialog::UIDialog() {
    // kListCapacity is a starting size and not a limit; both lists can grow past it.
    tickReceivers_.reserve(kListCapacity);
    properties_.reserve(kListCapacity);
    loadInputMode();
}

UIDialog::~UIDialog() {
    clearProperties();
    // The stack must not tick a dialog that is gone.
    if (stack_ != nullptr) {
        stack_->removePeriodicListener(this);
    }
}

// A dialog without a stack of its own asks its parent, so one nested in another tree answers with
// that tree's stack.
DialogStack* UIDialog::dialogStack() const {
    return stack_ != nullptr ? stack_ : UIComponent::dialogStack();
}

void UIDialog::setDialogStack(DialogStack* stack) {
    if (stack == stack_) {
        return;
    }
    // The old stack is left before stack_ changes, since afterwards its pointer is gone.
    if (stack_ != nullptr) {
        stack_->removePeriodicListener(this);
    }
    stack_ = stack;
    if (stack_ == nullptr) {
        return;
    }
    // This must come before joinStack. A first receiver registered during the join adds the
    // listener itself in registerEvent, and testing the list after that would add the dialog
    // twice.
    if (!tickReceivers_.empty()) {
        stack_->addPeriodicListener(this);
    }
    joinStack(*stack_);
}

void UIDialog::loadInputMode() {
    next = nullptr;
    backgroundColour = defaultBackgroundColour();
    dirtyArea = 0;
    keyboardState = kKeyboardHidden;
    firstActivationDone = false;
    closeMarked = false;
    // A layout outside these cases leaves inputMode as it was, which is kKeyboardLetters on a new
    // dialog.
    switch (toolkitEnvironment().keyboardLayout()) {
        case KeyboardLayout::Letters:
            setInputMode(kKeyboardLetters);
            break;
        case KeyboardLayout::Qwerty:
            setInputMode(kKeyboardQwerty);
            break;
        case KeyboardLayout::Phone:
            setInputMode(kKeyboardPhone);
            break;
    }
}

// The minimised start applies just to leaving the hidden state. On such a device, an unforced
// request for kKeyboardShown gives kKeyboardMinimised the first time; the same request again finds
// the keyboard no longer hidden and gives kKeyboardShown.
void UIDialog::setKeyboardState(int state, bool force) {
    ToolkitEnvironment& environment = toolkitEnvironment();
    if (environment.softKeyboardDisabled()) {
        keyboardState = kKeyboardHidden;
    } else if (state != kKeyboardHidden && keyboardState == kKeyboardHidden &&
               environment.softKeyboardStartsMinimized() && !force) {
        keyboardState = kKeyboardMinimised;
    } else {
        keyboardState = state;
    }
}

void UIDialog::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    // Elements painted on their own are repainted where the screen changed.
    const std::vector<RegionEntry> entries = regions_;
    // The loop runs over a copy, so painting an element may change regions_ without invalidating
    // the iteration.
    for (const RegionEntry& entry : entries) {
        UIElement* element = entry.element;
        if (element == nullptr || !element->isVisible()) {
            continue;
        }
        const bool touched = std::any_of(dirtyRects.begin(), dirtyRects.end(),
                                         [&entry](const Rect& dirty) { return Rect::intersects(entry.rect, dirty); });
        if (touched) {
            paintElement(*element, canvas, true);
        }
    }
}

void UIDialog::invalidate() {
    UIComponent::invalidate();
    invalidateRect(bounds_);
}

void UIDialog::registerEvent(TickReceiver* receiver) {
    if (receiver == nullptr ||
        std::find(tickReceivers_.begin(), tickReceivers_.end(), receiver) != tickReceivers_.end()) {
        return;
    }
    tickReceivers_.push_back(receiver);
    // Only the step from zero to one receiver adds the listener; later receivers share it, and
    // unregisterEvent removes it with the last one.
    if (tickReceivers_.size() == 1 && stack_ != nullptr) {
        stack_->addPeriodicListener(this);
    }
}

void UIDialog::unregisterEvent(TickReceiver* receiver) {
    const auto it = std::find(tickReceivers_.begin(), tickReceivers_.end(), receiver);
    if (it == tickReceivers_.end()) {
        return;
    }
    tickReceivers_.erase(it);
    if (tickReceivers_.empty() && stack_ != nullptr) {
        stack_->removePeriodicListener(this);
    }
}

void UIDialog::invalidateRect(const Rect& rect) {
    UIComponent::invalidateRect(rect);
    if (rect.isEmpty()) {
        return;
    }
    // Clip to the dialog, which spans the screen from (0, 0).
    const int32_t width = bounds_.right - bounds_.left + 1;
    // Edges are inclusive, hence the + 1: a dialog from 0 to 239 is 240 wide.
    const int32_t height = bounds_.bottom - bounds_.top + 1;
    Rect r = rect;
    // With a dialog from 0 to 239, a left edge of -5 becomes 0 and a right edge of 300 becomes
    // 239.
    if (r.left < 0 || r.left >= width) r.left = 0;
    if (r.top < 0 || r.top >= height) r.top = 0;
    if (r.right < 0)
        r.right = 0;
    else if (r.right >= width)
        r.right = bounds_.right;
    if (r.bottom < 0)
        r.bottom = 0;
    else if (r.bottom >= height)
        r.bottom = bounds_.bottom;
    if (r.right < r.left || r.bottom < r.top) {
        return;  // nothing of it lies on the screen
    }
    // Only the first overlapping entry grows; entries never merge with each other.
    for (size_t i = 0; i < dirtyRects.count(); ++i) {
        Rect& entry = dirtyRects[i];
        if (Rect::intersects(entry, r)) {
            // Only the growth is added, so an entry going from area 100 to 150 adds 50. dirtyArea
            // is thus a sum over entries, and pixels shared by two entries count twice.
            const int64_t before = entry.area();
            Rect::unite(entry, r);
            dirtyArea += uint32_t(entry.area() - before);
            return;
        }
    }
    dirtyRects.append(r);
    dirtyArea += uint32_t(r.area());
}

void UIDialog::handleEvent(int kind, intptr_t id) {
    if (kind != kEventKindKeyUp) {
        return;
    }
    // The id serves as key code and command number alike. The volume keys have no case in
    // handleCommand, so there they are just recorded in lastGlobalCommand.
    switch (id) {
        case ENKey_VolumeUp:
        case ENKey_VolumeDown:
        case kCommandNavigationMenu:
        case kCommandMainMenu:
        case kCommandCloseTop:
        case kCommandBackToMap:
            handleCommand(int(id));
            break;
        default:
            break;
    }
}

void UIDialog::handleCommand(int id) {
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        return;
    }
    // Stack and host are held in locals and the final write goes to a static, so the code after a
    // close does not read this dialog, which may be among those closed.
    StackHost& host = stack->host();
    switch (id) {
        case kCommandBackToMap:
            host.returnToMap();
            break;
        case kCommandCloseTop:
            // The root dialog is never closed by this command.
            if (stack->top() != stack->root()) {
                stack->close(stack->top(), false);
            }
            break;
        case kCommandMainMenu:
            stack->closeToRoot();
            if (UIDialog* menu = host.createMainMenu()) stack->show(menu);
            break;
        case kCommandNavigationMenu: {
            stack->closeToRoot();
            const UIDialog* root = stack->root();
            // A root that is itself a global menu gets no second menu on top; the command is still
            // recorded below.
            if (root != nullptr && root->isGlobalMenu()) break;
            if (UIDialog* menu = host.createNavigationMenu()) stack->show(menu);
            break;
        }
        default:
            break;
    }
    lastGlobalCommand = id;
}

void UIDialog::dispatchPointer(int kind, UIPoint point) {
    PointerEvent event;
    componentAt(event, point);
    handlePointer(kind, event);
}

void UIDialog::onSwipe(int /*direction*/, int /*speed*/, UIPoint /*start*/, UIPoint end) {
    pointerRelease(end);
}

// To change a stored value, call removeProperty first: setting key 7 to 1 and then to 2 leaves 1.
void UIDialog::setProperty(int32_t key, intptr_t value) {
    for (const DialogProperty& p : properties_) {
        if (p.key == key) {
            return;  // the first value stays
        }
    }
    properties_.push_back({key, value});
}

void UIDialog::removeProperty(int32_t key) {
    const auto it =
        std::find_if(properties_.begin(), properties_.end(), [key](const DialogProperty& p) { return p.key == key; });
    if (it != properties_.end()) {
        properties_.erase(it);
    }
}

void UIDialog::clearProperties() {
    // Swapping with a fresh vector also gives back memory the list had grown to, which clear()
    // would keep.
    std::vector<DialogProperty> fresh;
    fresh.reserve(kListCapacity);
    properties_.swap(fresh);
}

intptr_t UIDialog::getProperty(int32_t key) const {
    for (const DialogProperty& p : properties_) {
        if (p.key == key) {
            return p.value;
        }
    }
    // A missing key reads the same as a stored 0.
    return 0;
}

void UIDialog::setActive(bool active) {
    setFlag(kFlagActive, active);
    if (active && !firstActivationDone) {
        // Set before the hook runs, so a nested setActive(true) inside onFirstActivate does not
        // call it again. loadInputMode rearms it.
        firstActivationDone = true;
        onFirstActivate();
    }
}

void UIDialog::onQuitAnswer(int result) {
    if (DialogStack* stack = dialogStack(); result == ENKey_Yes && stack != nullptr) {
        stack->host().leaveProgram();
    }
}

}  // namespace korvel
