/*
 * Lays out the search screen and turns keys, taps and swipes into edits, commands and list
 * movement. Pointer releases become key codes that pass through handleEvent, which shows each
 * event to the list first and then sends it to handleCommand or to the edit field. An edit starts
 * a new search, and the refreshes that follow go through layoutResults, which refills the list.
 * layout must have run once before that, because layoutResults does nothing without a canvas.
 */
#include "ui/search/BaseSearchDialog.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/dialogs/KeyboardEntry.h"
#include "ui/text/OnScreenKeyboard.h"

#include <array>
#include <optional>

namespace korvel {
namespace {

// One line of settings shared by several search kinds; applySearchKind copies it into the edit box
// and the keyboard state.
struct SearchKindLayout {
    std::array<int, 4> kinds;  // the search kinds of this line, -1 padded
    int boxKind;
    int inputKind;  // -1: the field keeps its input kind
    int keyboard;   // -1: the keyboard state is left alone
};

// Kind 7, for example, is found in the second line: a plain field with input kind 0, and the
// keyboard state stays as it is.
constexpr std::array<SearchKindLayout, 7> kSearchKinds{{
    {{1, 10, -1, -1}, EditBox::kFlagAndField, 0, -1},
    {{2, 7, 8, 9}, EditBox::kField, 0, -1},
    {{3, -1, -1, -1}, EditBox::kField, kEditDigits, -1},
    {{4, -1, -1, -1}, EditBox::kFlagAndField, 1, -1},
    {{5, 6, 14, -1}, EditBox::kCaption, -1, kKeyboardHidden},
    {{11, 12, -1, -1}, EditBox::kField, 0, kKeyboardMinimised},
    {{13, -1, -1, -1}, EditBox::kIconAndField, 0, -1},
}};

// Null for a kind in no line, such as the default 0; applySearchKind then hides and disables the
// edit box.
const SearchKindLayout* layoutFor(int searchKind) {
    for (const SearchKindLayout& line : kSearchKinds) {
        for (int kind : line.kinds) {
            if (kind == searchKind) return &line;
        }
    }
    return nullptr;
}

bool usable(const UIElement& e) {
    return e.isVisible() && e.hasFlag(kFlagEnabled);
}

// Keys that act as commands on release and never reach the edit field.
bool fires(int code) {
    switch (code) {
        case ENKey_Enter:
        case ENKey_Ok:
        case ENKey_Yes:
        case ENKey_No:
        case ENKey_Cancel:
        case ENKey_ShowKeyboard:
        case ENKey_Soft3:
        case ENKey_Soft4:
            return true;
        default:
            return false;
    }
}

// The keys after whose release the query is searched again.
bool editsText(int code) {
    return code == ENKey_Backspace || code == ENKey_Delete || code >= ENKey_FirstCharacter;
}

}  // namespace

BaseSearchDialog::BaseSearchDialog(int32_t searchType, uint16_t countryNumber)
    : AbstractSearchDialog(searchType, countryNumber) {
    addChild(&editBox);
    addChild(&bottomBar);
    addChild(&resultPane);
    setKeyboardState(kKeyboardShown, false);
}

// The lock is let go at the end of this body, before the base destructor takes it again to delete
// the records.
BaseSearchDialog::~BaseSearchDialog() {
    // The records go before the pane that shows them.
    std::unique_lock<std::mutex> lock = lockResults();
    resultPane.container().setItems(nullptr, 0);
}

// Runs at every layout, so a changed searchKind takes effect at the next one.
void BaseSearchDialog::applySearchKind() {
    const SearchKindLayout* line = layoutFor(searchKind);
    editBox.setShown(line != nullptr);
    editBox.setFlag(kFlagEnabled, line != nullptr);
    if (line == nullptr) return;
    editBox.kind = line->boxKind;
    if (line->inputKind >= 0) editBox.field.mode = line->inputKind;
    if (line->keyboard == kKeyboardHidden) keyboardState = kKeyboardHidden;
    if (line->keyboard == kKeyboardMinimised) setKeyboardState(kKeyboardMinimised, false);
}

void BaseSearchDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    canvas_ = &canvas;
    applySearchKind();
    // The bounds are inclusive, hence the + 1. A rect from 0 to 799 gives h = 800 and a bar that
    // starts at 799 - 120 = 679.
    const int h = rect.bottom - rect.top + 1;
    editBox.layout({rect.left, rect.top, rect.right, rect.top + canvas.iconSize}, canvas);
    bottomBar.setBounds(rect.left, rect.bottom - h * 15 / 100, rect.right, rect.bottom);
    layoutResults();
    // layoutResults only ever shows the bar, so hiding it for an open keyboard is done here.
    bottomBar.setFlag(kFlagVisible, keyboardState != kKeyboardShown);
}

void BaseSearchDialog::setCaption(const std::string& title) {
    // The comparison is with an optional, so a caption that was never set differs even from an
    // empty title.
    if (editBox.caption.text() != std::optional<std::string>(title)) editBox.caption.setText(title.c_str());
}

// Takes the results lock itself, so no caller may hold it. The records are not cleared first:
// fillResults has to cope with those of an earlier run.
void BaseSearchDialog::layoutResults() {
    if (canvas_ == nullptr) return;
    int bottom = bounds_.bottom;
    if (keyboardState == kKeyboardShown) {
        // The list ends above the keyboard, so that a key tapped is no row.
        DialogStack* stack = dialogStack();
        const Rect& keys = stack != nullptr ? stack->keyboard().bounds() : Rect{};
        // A keyboard without bounds, or one that reaches up to the edit box, leaves the list the
        // full height of the dialog.
        if (!keys.isEmpty() && keys.top > editBox.bounds().bottom) bottom = keys.top - 1;
    } else {
        // With the bar's top at 679 and a strip of 40, the list ends at 638.
        bottom = bottomBar.bounds().top - 1 - stripAboveBar();
        bottomBar.setFlag(kFlagVisible, true);
        if (keyboardState == kKeyboardMinimised) {
            bottomBar.setMode(toolkitEnvironment().softKeyboardDisabled() ? IconToolBar::kModeSoftKeys
                                                                          : IconToolBar::kModeKeyboard);
        }
    }
    {
        std::unique_lock<std::mutex> lock = lockResults();
        fillResults(query().empty());
    }
    resultPane.layout({0, editBox.bounds().bottom + 1, bounds_.right, bottom}, *canvas_);
}

// Called by the base class's startSearch with the results lock held, so it must not go through
// layoutResults, which would lock again.
void BaseSearchDialog::clearResults(bool all) {
    // The rows go before the records they show.
    resultPane.container().setItems(nullptr, 0);
    resultPane.container().relayout();
    clearResultItems(all);
    // Before the first layout there is no area to compute a scroll bar for.
    if (!bounds_.isEmpty()) resultPane.updateScrollBar();
}

void BaseSearchDialog::startSearch(const std::string& text) {
    AbstractSearchDialog::startSearch(text);
    if (bounds_.isEmpty()) return;
    resultPane.container().relayout();
    resultPane.updateScrollBar();
}

// Row 0 selected in an unscrolled list counts as untouched, since that is also how a fresh list
// stands.
bool BaseSearchDialog::userMovedInList() {
    ContainerPane& container = resultPane.container();
    return container.selectedItem() > 0 || container.scrollOffset() != 0;
}

// Once the search has ended the refresh always runs, and the selected row is restored by index. If
// row 3 was selected and the new list has ten rows, row 3 is selected again; with only two rows
// the selection is left as the refill made it.
void BaseSearchDialog::refreshResults() {
    // Streamed results leave a list the user is working in where it is.
    if (!searchFinished() && userMovedInList()) return;
    ContainerPane& container = resultPane.container();
    // An empty list keeps the index saved earlier, so the selection survives a clear and refill.
    if (container.itemCount() > 0) savedIndex = container.selectedItem();
    layoutResults();
    resultPane.updateScrollBar();
    if (savedIndex >= 0 && savedIndex < container.itemCount()) container.setSelectedItem(savedIndex);
}

void BaseSearchDialog::onShow() {
    // A square dialog counts as portrait.
    const bool landscape = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    bottomBar.setLeftCaption(LanguageTable::global().getString(landscape ? 79 : 80, 6));
    bottomBar.setRightCaption(LanguageTable::global().getString(84, 6));
}

// Commands are run on key-up only. The key-down still matters to the list, to the pressed look of
// the soft keys and to the field, which edits its text at that point.
void BaseSearchDialog::handleEvent(int kind, intptr_t id) {
    // While the digits are typed, a phone keypad's letter keys stand for them.
    const int code = int(inputMode == kKeyboardDigits ? translateHardwareKey(id) : id);
    resultPane.handleEvent(kind, code);
    const bool up = kind == kEventKindKeyUp;
    if (fires(code)) {
        if (up) handleCommand(code);
        return;
    }
    switch (code) {
        case ENKey_Left:
        case ENKey_Right:
            if (up) handleCommand(code);
            return;
        case ENKey_Tab:
            return;
        case ENKey_Soft1:
        case ENKey_Soft2: {
            IconTextElement& button = code == ENKey_Soft1 ? bottomBar.leftButton : bottomBar.rightButton;
            if (!button.hasFlag(kFlagEnabled)) return;
            // Down shows the button pressed and up releases it before its command runs, as the
            // command may close the dialog.
            button.setPressed(!up);
            button.invalidate();
            if (up) handleCommand(code);
            return;
        }
        case kCommandCloseTop:
        case kCommandMainMenu:
            if (up) handleCommand(code);
            return;
        case kCommandNavigationMenu: {
            if (!up) return;
            DialogStack* stack = dialogStack();
            const bool houseNumbers =
                stack != nullptr && stack->top() != nullptr && stack->top()->getDialogId() == kHouseNumberDialogId;
            // In this class both codes end as the navigation-menu command of UIDialog; the
            // difference is seen by a screen that overrides handleCommand.
            handleCommand(houseNumbers ? int(kCommandNavigationMenu) : int(ENKey_Ok));
            return;
        }
        default:
            break;
    }
    // Without a visible field there is nothing to type into, so the remaining keys become
    // commands.
    if (!editBox.field.isVisible()) {
        if (up) handleCommand(code);
        return;
    }
    if (code == ENKey_HideKeyboard) return;
    editBox.field.handleEvent(kind, code);
    // The field changed its text at key-down, so query() is already the new text here. Several
    // key-downs before one release start a single search.
    if (up && editsText(code)) startSearch(query());
}

// Codes without a case of their own, such as ENKey_Soft4, go on to UIDialog.
void BaseSearchDialog::handleCommand(int code) {
    DialogStack* stack = dialogStack();
    switch (code) {
        case ENKey_Soft1:
        case ENKey_Soft3:
            if (stack != nullptr) stack->close(this, false);
            return;
        case ENKey_Soft2:
            showFocusedPosition(*this, false);
            return;
        case ENKey_Ok:
            UIDialog::handleCommand(kCommandNavigationMenu);
            return;
        case ENKey_ShowKeyboard:
            showKeyboardOver(*this, bottomBar);
            // Has to follow the opening of the keyboard, because the list's lower edge is computed
            // from the keyboard's state and bounds.
            layoutResults();
            invalidate();
            return;
        default:
            UIDialog::handleCommand(code);
            return;
    }
}

// Each element is tested together with the bar or box that holds it: a button in a hidden bar may
// still have its own visible flag set.
UIElement* BaseSearchDialog::pressableAt(UIPoint point) {
    for (UIElement* e : std::array<UIElement*, 4>{&bottomBar.leftButton, &bottomBar.rightButton,
                                                  &bottomBar.middleButton, &editBox.deleteKey}) {
        const bool shown = e == &editBox.deleteKey ? editBox.isVisible() : bottomBar.isVisible();
        if (shown && usable(*e) && e->bounds().contains(point)) return e;
    }
    return nullptr;
}

int BaseSearchDialog::releaseCode(const UIElement* element) const {
    if (element == &bottomBar.leftButton) return ENKey_Soft1;
    if (element == &bottomBar.rightButton) return ENKey_Soft2;
    if (element == &bottomBar.middleButton) {
        return middleButtonKey(bottomBar);
    }
    if (element == &editBox.deleteKey) return ENKey_Backspace;
    return 0;
}

// Keeps at most one element pressed. Null just releases the current one.
void BaseSearchDialog::setPressedElement(UIElement* element) {
    if (pressedElement == element) return;
    if (pressedElement != nullptr) {
        pressedElement->setPressed(false);
        pressedElement->invalidate();
    }
    pressedElement = element;
    if (element != nullptr) {
        element->setPressed(true);
        element->invalidate();
    }
}

// A press only marks the element under the pen, and the release over that same element sends its
// key code. The list sees every event first.
void BaseSearchDialog::handlePointer(int kind, PointerEvent& event) {
    resultPane.handlePointer(kind, event);
    const UIPoint point{event.x, event.y};
    if (kind == kPointerPress) {
        UIElement* hit = pressableAt(point);
        if (hit != nullptr) {
            setPressedElement(hit);
            // The delete key removes a character at the press already; the key-up sent at the
            // release then starts the search.
            if (hit == &editBox.deleteKey) handleEvent(kEventKindKeyDown, ENKey_Backspace);
        }
    } else if (kind == kPointerRelease) {
        // Remembered before it is cleared, since the code to send depends on it.
        UIElement* pressed = pressedElement;
        setPressedElement(nullptr);
        // While the image is shown, a tap on the field counts as a tap on the image, so it does
        // not open the keyboard.
        const bool onFlag = editBox.image.isVisible() &&
                            (editBox.image.bounds().contains(point) || editBox.field.bounds().contains(point));
        if (pressed != nullptr && pressed->bounds().contains(point)) {
            handleEvent(kEventKindKeyUp, releaseCode(pressed));
        } else if (onFlag) {
            handleEvent(kEventKindKeyUp, ENKey_Soft4);
        } else if (keyboardState != kKeyboardShown && editBox.isVisible() && editBox.field.isVisible() &&
                   editBox.field.bounds().contains(point) && !toolkitEnvironment().softKeyboardDisabled()) {
            // A finger types on the keyboard that a tap on the field opens.
            handleEvent(kEventKindKeyUp, ENKey_ShowKeyboard);
        }
        return;
    }
    // Sliding off an element drops the press, and sliding back does not restore it: only a new
    // press does.
    if (pressedElement != nullptr && !pressedElement->bounds().contains(point)) setPressedElement(nullptr);
}

// Answers which code a tap at the point stands for, without pressing or sending anything. An image
// without bounds lends its role to the whole field.
int BaseSearchDialog::commandAt(UIPoint point) {
    if (editBox.image.isVisible()) {
        const Rect& flag = editBox.image.bounds();
        const Rect& target = flag.isEmpty() ? editBox.field.bounds() : flag;
        if (target.contains(point)) return ENKey_Soft4;
    }
    if (editBox.isVisible() && editBox.deleteKeyRect().contains(point)) return ENKey_Backspace;
    // The bar is hidden while the keyboard is open, so its buttons cannot be meant.
    if (keyboardState == kKeyboardShown) return 0;
    if (!bottomBar.bounds().contains(point)) return 0;
    UIElement* hit = pressableAt(point);
    if (hit == nullptr || hit == &editBox.deleteKey) return 0;
    return hit == &bottomBar.middleButton ? ENKey_Ok : releaseCode(hit);
}

// The list is flung only by a swipe that both starts and ends inside it; one that crosses its edge
// goes to UIDialog.
void BaseSearchDialog::onSwipe(int direction, int speed, UIPoint start, UIPoint end) {
    const Rect& list = resultPane.bounds();
    if ((direction == 3 || direction == 4) && keyboardState != kKeyboardShown && list.contains(start) &&
        list.contains(end)) {
        resultPane.fling(direction, speed, start, end);
        return;
    }
    UIDialog::onSwipe(direction, speed, start, end);
}

}  // namespace korvel
