/*
 * The common frame of the program's dialogs: a header or edit box at the top, a button bar at the
 * bottom, and optional tabs and a progress panel. The style, tab mode and keyboard state decide at
 * layout which parts are shown. Pointer input on the buttons is turned into the same key codes
 * that the keyboard sends; these pass through handleEvent, which gives the pressed look and,
 * mostly on key-up, calls handleCommand. A timed repeat sends further deletions while the delete
 * key is held.
 */
#include "ui/dialogs/BaseDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/ToolkitEnvironment.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kLanguageTable = 6;
constexpr int kAppTitleFormat = 2;
constexpr int kTitleOverrideEntry = 24;
constexpr int kAppNameEntry = 3;
constexpr int kAppSecondEntry = 4;
// Ticks (90 ms each) a held delete key waits before it repeats.
constexpr int kRepeatDelayTicks = 4;

// The test a button must pass before the pointer can use it.
bool visibleAndEnabled(const UIElement& e) {
    return e.isVisible() && e.hasFlag(kFlagEnabled);
}

}  // namespace

// Just the pointer to the descriptor is kept, so the descriptor must outlive the dialog. It may be
// null: onShow then sets neither title nor captions.
BaseDialog::BaseDialog(const DialogDescriptor* dialogDescriptor) : descriptor(dialogDescriptor) {
    tabEntries.reserve(10);
    addChild(&bottomBar);
    addChild(&progressPanel);
    addChild(&headerBar);
    addChild(&editBox);
    addChild(&tabBar);
    tabBar.setFlag(kFlagVisible, false);
    setFlag(kFlagOpaque, true);
}

// The repeat is stopped first so that no tick is left registered for a dialog that is gone. The
// tab bar points at tabEntries, so it is detached and rebuilt before the entries are freed. The
// children are members and are unlinked before their own destructors run.
BaseDialog::~BaseDialog() {
    stopRepeat();
    tabBar.tabList = nullptr;
    tabBar.rebuild();
    tabEntries.clear();
    removeAllChildren();
}

// The first source that yields a title wins: the application's override, a customisation entry
// that is not empty, the descriptor's string, and last a format filled with two customisation
// entries. The descriptor must not be null here; onShow checks it.
void BaseDialog::buildTitle() {
    ToolkitEnvironment& host = toolkitEnvironment();
    std::string title;
    std::string entry;
    if (host.titleOverride(title)) {
        // The override is used as it is.
    } else if (host.customisationText(kTitleOverrideEntry, entry) && !entry.empty()) {
        title = entry;
    } else if (descriptor->title != 0) {
        title = getString(descriptor->title, kLanguageTable);
    } else {
        // These marks appear in the title for an entry that the customisation table does not
        // supply.
        std::string name = "????";
        std::string second = "????";
        host.customisationText(kAppNameEntry, name);
        host.customisationText(kAppSecondEntry, second);
        title = safeFormat(getString(kAppTitleFormat, kLanguageTable), {name, second});
    }
    // The title is kept in a fixed buffer: cut it there, on a character boundary.
    titleText_ = std::string(utf8Prefix(title, kTitleBytes - 1));
    headerBar.setTitle(titleText_.c_str());
}

// The title is set for every style, but the close style leaves the captions alone. Without a stack
// the screen width is unknown and the narrow captions are used.
void BaseDialog::onShow() {
    if (descriptor == nullptr) return;
    buildTitle();
    if (dialogStyle == kStyleClose) return;
    const DialogStack* stack = dialogStack();
    const bool wide = stack != nullptr && stack->screenWidth() > kNarrowScreenWidth;
    bottomBar.setLeftCaption(
        getString(wide ? descriptor->leftCaptionWide : descriptor->leftCaptionNarrow, kLanguageTable));
    bottomBar.setRightCaption(
        getString(wide ? descriptor->rightCaptionWide : descriptor->rightCaptionNarrow, kLanguageTable));
}

// Besides the look of the bar, the mode decides what a tap on the middle button sends, as
// handleBarPointer shows.
int BaseDialog::barModeForStyle() const {
    switch (dialogStyle) {
        case kStyleInfo:
            return IconToolBar::kModeInfo;
        case kStyleEdit:
            // Without an on-screen keyboard there is nothing for a keyboard button to open, so the
            // edit style falls back to the plain soft keys.
            return toolkitEnvironment().softKeyboardDisabled() ? IconToolBar::kModeSoftKeys
                                                               : IconToolBar::kModeKeyboard;
        case kStyleTodos:
            return IconToolBar::kModeTodos;
        case kStyleDeleteRecent:
            return IconToolBar::kModeDeleteRecent;
        case kStyleAdd:
            return IconToolBar::kModeAdd;
        case kStyleClose:
            return IconToolBar::kModeClose;
        case kStylePhoto:
            return IconToolBar::kModePhoto;
        case kStyleProgress:
            // A progress dialog keeps whatever mode the bar already has.
            return bottomBar.mode();
        default:
            return toolkitEnvironment().deviceModel() == 38 ? IconToolBar::kModeDevice : IconToolBar::kModeSoftKeys;
    }
}

void BaseDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    // A bare dialog has no frame at all, so the parts are hidden and their layout is skipped.
    if (dialogStyle == kStyleBare) {
        headerBar.setFlag(kFlagVisible, false);
        editBox.setShown(false);
        tabBar.setFlag(kFlagVisible, false);
        bottomBar.setFlag(kFlagVisible, false);
        progressPanel.setFlag(kFlagVisible, false);
        return;
    }
    const int strip = std::max(canvas.iconSize, 1);
    // The edit box and the header share the top of the dialog. Both are laid out and hidden here,
    // and layoutBars then shows one of them.
    editBox.layout({rect.left, rect.top, rect.right, rect.top + strip}, canvas);
    editBox.field.setFlag(kFlagVisible, true);
    editBox.setShown(false);
    headerBar.layout(rect, canvas);
    headerBar.setFlag(kFlagVisible, false);
    // This has to come before the progress panel is placed, since it sets the visibility of both
    // parts and the bounds of the bottom bar.
    layoutBars();
    if (bottomBar.isVisible() && progressPanel.isVisible()) {
        const int h = rect.bottom - rect.top + 1;
        const int w = rect.right - rect.left + 1;
        // The smaller of a tenth of the height and a tenth of the width: 27 on a dialog of 480 by
        // 272. The panel sits directly above the bottom bar and shares its top row.
        const int s = std::min(h * 10 / 100, w * 10 / 100);
        const Rect& bar = bottomBar.bounds();
        progressPanel.layout({bar.left, bar.top - s, bar.right, bar.top}, canvas);
    }
}

// Shows and places the parts according to the style, then settles the tab strip. It reads bounds_,
// so the dialog's own bounds must be set first.
void BaseDialog::layoutBars() {
    const Rect& b = bounds_;
    const int h = b.bottom - b.top + 1;
    progressPanel.setFlag(kFlagVisible, false);
    if (dialogStyle == kStyleEdit) {
        editBox.setShown(true);
        editBox.kind = EditBox::kField;
        editBox.field.mode = kEditWords;
    }
    if (dialogStyle == kStyleProgress) {
        progressPanel.setFlag(kFlagVisible, true);
    } else {
        bottomBar.setMode(barModeForStyle());
    }
    // The header appears exactly when the edit box does not; handlePointer relies on this to
    // choose between the title button and the delete key.
    headerBar.setFlag(kFlagVisible, !editBox.isVisible());
    bottomBar.setFlag(kFlagVisible, true);
    // With a height of 480 the bar starts 72 rows above the bottom row, and the tab strip takes
    // the 48 rows above the bar.
    bottomBar.setBounds(b.left, b.bottom - h * 15 / 100, b.right, b.bottom);
    if (tabMode == TabMode::Tabs && tabEntries.empty()) reloadTabs();
    // The shown keyboard takes the place of the tabs, so nothing more is done for them.
    if (keyboardState == kKeyboardShown || tabMode != TabMode::Tabs) {
        tabBar.setFlag(kFlagVisible, false);
        invalidate();
        return;
    }
    const int selected = tabBar.selectedIndex;
    // The selection is changed from a position in the list to the index stored in that entry: if
    // position 2 holds an entry with index 0, it becomes 0. A position outside the list or a null
    // entry gives -1.
    tabBar.selectedIndex =
        selected >= 0 && size_t(selected) < tabEntries.size() && tabEntries[size_t(selected)] != nullptr
            ? tabEntries[size_t(selected)]->index
            : -1;
    refreshTabs();
    // The strip is shown for the moment because tabsActive requires it to be visible; without this
    // a hidden strip would not get its bounds. The last setFlag below decides whether it stays
    // visible.
    tabBar.setFlag(kFlagVisible, true);
    if (tabsActive()) {
        const int top = bottomBar.bounds().top;
        tabBar.setBounds(b.left, top - h * 10 / 100, b.right, top - 1);
    }
    tabBar.setFlag(kFlagVisible,
                   (keyboardState == kKeyboardMinimised || keyboardState == kKeyboardHidden) && !tabEntries.empty());
    invalidate();
}

// To be called after each change to the entries or the selection, so that the bar is rebuilt from
// them before it is laid out and redrawn.
void BaseDialog::refreshTabs() {
    tabBar.rebuild();
    tabBar.layoutTabs();
    tabBar.invalidate();
}

// Connects the bar to an emptied list and selects position 0. No entries are added here, so after
// filling tabEntries the caller must refresh the bar.
void BaseDialog::reloadTabs() {
    clearTabs();
    tabBar.tabList = &tabEntries;
    tabBar.selectedIndex = 0;
    refreshTabs();
}

// Frees the entries and disconnects the bar, so that the rebuild in refreshTabs finds no list.
// Room for ten entries is reserved again.
void BaseDialog::clearTabs() {
    tabEntries.clear();
    tabEntries.shrink_to_fit();
    tabEntries.reserve(10);
    tabBar.tabList = nullptr;
    tabBar.selectedIndex = 0;
    refreshTabs();
}

// The common test for whether tabs take part in input and layout. A strip that is visible but has
// no list, or an empty one, does not count.
bool BaseDialog::tabsActive() const {
    return keyboardState != kKeyboardShown && tabMode == TabMode::Tabs && tabBar.isVisible() &&
           tabBar.tabList != nullptr && !tabBar.tabList->empty();
}

// Null when the strip is hidden, even if entries exist, and when the selection is -1 or past the
// end.
TabEntry* BaseDialog::selectedTab() const {
    if (tabEntries.empty() || !tabBar.isVisible()) return nullptr;
    const int i = tabBar.selectedIndex;
    return i >= 0 && size_t(i) < tabEntries.size() ? tabEntries[size_t(i)].get() : nullptr;
}

void BaseDialog::pressFeedback(UIElement& element, bool pressed) {
    element.setPressed(pressed);
    element.invalidate();
}

// Finds the bottom button that a key stands for; two soft keys share the left one. Null means that
// the key has no button or that its button is disabled.
IconTextElement* BaseDialog::buttonForCode(int code) {
    IconTextElement* button = nullptr;
    switch (code) {
        case ENKey_Soft1:
        case ENKey_Soft3:
            button = &bottomBar.leftButton;
            break;
        case ENKey_Soft2:
            button = &bottomBar.rightButton;
            break;
        case ENKey_Ok:
            button = &bottomBar.middleButton;
            break;
        default:
            return nullptr;
    }
    return button->hasFlag(kFlagEnabled) ? button : nullptr;
}

// Keys and taps meet here. The key-down mainly changes the look, and the command runs on the
// key-up.
void BaseDialog::handleEvent(int kind, intptr_t id) {
    const int code = int(id);
    const bool up = kind == kEventKindKeyUp;
    switch (code) {
        case ENKey_Soft1:
        case ENKey_Soft3:
        case ENKey_Soft2:
        case ENKey_Ok:
            // A disabled button swallows its key: there is no pressed look and no command.
            if (IconTextElement* button = buttonForCode(code)) {
                pressFeedback(*button, kind == kEventKindKeyDown);
                if (up) handleCommand(code);
            }
            return;
        case ENKey_Enter:
        case ENKey_ShowKeyboard:
            if (up) handleCommand(code);
            return;
        case ENKey_Left:
        case ENKey_Right:
        case ENKey_Tab:
            // The strip handles the key before the command runs, so the command can already see
            // the new selection. Without active tabs the arrows are still passed on as commands,
            // but Tab is dropped.
            if (tabsActive()) {
                tabBar.handleEvent(kind, code);
                if (up) handleCommand(code);
            } else if (up && code != ENKey_Tab) {
                handleCommand(code);
            }
            return;
        case kCommandCloseTop:
        case kCommandMainMenu:
            if (up) handleCommand(code);
            return;
        case kCommandNavigationMenu:
            if (up) {
                const DialogStack* stack = dialogStack();
                // The dialog on top of the stack decides whether this key opens the menu;
                // otherwise, or without a stack, it acts as Ok.
                const bool opensMenu = stack != nullptr && stack->top() != nullptr && stack->top()->menuKeyOpensMenu();
                handleCommand(opensMenu ? int(kCommandNavigationMenu) : int(ENKey_Ok));
            }
            return;
        default:
            break;
    }
    // The on-screen delete key follows the keyboard's Backspace, and the key itself still goes on
    // to the field below.
    if (code == ENKey_Backspace && editBox.deleteKey.isVisible()) {
        pressFeedback(editBox.deleteKey, kind == kEventKindKeyDown);
    }
    // A visible edit field takes the remaining keys, and they do not become commands here. The
    // hide-keyboard key is let through because it concerns the dialog, not the text.
    if (editBox.isVisible() && editBox.field.isVisible() && code != ENKey_HideKeyboard) {
        editBox.field.handleEvent(kind, code);
        return;
    }
    if (up) handleCommand(code);
}

// Returns true when the point met a usable button, which ends the handling of that event. Moves
// return false, so the header or delete key can react to them too.
bool BaseDialog::handleBarPointer(int kind, UIPoint point) {
    IconToolBar& bar = bottomBar;
    if (kind == kPointerMove) {
        for (IconTextElement* b : {&bar.leftButton, &bar.middleButton, &bar.extraButton, &bar.rightButton}) {
            // Sliding off a button removes its pressed look. The release code requires that look,
            // so letting go elsewhere or after sliding back sends nothing.
            if (b->hasFlag(kFlagPressed) && !b->bounds().contains(point)) pressFeedback(*b, false);
        }
        return false;
    }
    if (!bar.isVisible() || !bar.bounds().contains(point)) return false;
    const bool press = kind == kPointerPress;
    auto under = [&](IconTextElement& b) {
        return visibleAndEnabled(b) && bar.contains(&b) && b.bounds().contains(point);
    };
    // Read before any button is handled: while the left button is held, presses on the middle and
    // extra buttons are swallowed without effect.
    const bool leftPressed = bar.leftButton.hasFlag(kFlagPressed);
    if (under(bar.leftButton)) {
        if (press) {
            handleEvent(kEventKindKeyDown, ENKey_Soft1);
        } else if (bar.leftButton.hasFlag(kFlagPressed)) {
            pressFeedback(bar.leftButton, false);
            handleEvent(kEventKindKeyUp, ENKey_Soft1);
        }
        return true;
    }
    if (under(bar.middleButton)) {
        const bool keyboardMode = bar.mode() == IconToolBar::kModeKeyboard;
        if (press) {
            if (!leftPressed) {
                pressFeedback(bar.middleButton, true);
                handleEvent(kEventKindKeyDown, keyboardMode ? ENKey_ShowKeyboard : ENKey_Ok);
            }
        } else if (bar.middleButton.hasFlag(kFlagPressed)) {
            pressFeedback(bar.middleButton, false);
            if (keyboardMode) handleEvent(kEventKindKeyUp, ENKey_ShowKeyboard);
            // The mode is read again because the show-keyboard command lays the dialog out, which
            // can set another mode. In device mode the button has a command of its own in place of
            // Ok.
            handleEvent(kEventKindKeyUp, bar.mode() == IconToolBar::kModeDevice ? kCommandDeviceButton : int(ENKey_Ok));
        }
        return true;
    }
    if (under(bar.extraButton)) {
        if (press) {
            if (!leftPressed) {
                pressFeedback(bar.extraButton, true);
                handleEvent(kEventKindKeyDown, kCommandExtraButton);
            }
        } else if (bar.extraButton.hasFlag(kFlagPressed)) {
            pressFeedback(bar.extraButton, false);
            handleEvent(kEventKindKeyUp, kCommandExtraButton);
        }
        return true;
    }
    if (under(bar.rightButton)) {
        if (press) {
            handleEvent(kEventKindKeyDown, ENKey_Soft2);
        } else if (bar.rightButton.hasFlag(kFlagPressed)) {
            pressFeedback(bar.rightButton, false);
            handleEvent(kEventKindKeyUp, ENKey_Soft2);
        }
        return true;
    }
    return false;
}

void BaseDialog::handleHeaderPointer(int kind, UIPoint point) {
    SoftKeyBar& title = headerBar.leftKey;
    const bool over = title.isVisible() && title.bounds().contains(point);
    if (kind == kPointerMove) {
        if (title.hasFlag(kFlagPressed) && !over) pressFeedback(title, false);
        return;
    }
    if (!over || !title.hasFlag(kFlagEnabled)) return;
    if (kind == kPointerPress) {
        handleEvent(kEventKindKeyDown, ENKey_Soft3);
    } else if (title.hasFlag(kFlagPressed)) {
        pressFeedback(title, false);
        handleEvent(kEventKindKeyUp, ENKey_Soft3);
    }
}

// A press deletes once at once, through handleEvent, and starts the repeat. Sliding off the key
// ends the repeat without sending a key-up; a release on the key sends it and then stops the
// repeat.
void BaseDialog::handleDeleteKeyPointer(int kind, UIPoint point) {
    SoftKeyBar& key = editBox.deleteKey;
    const bool over = key.isVisible() && key.bounds().contains(point);
    if (kind == kPointerMove) {
        if (key.hasFlag(kFlagPressed) && !over) {
            stopRepeat();
            pressFeedback(key, false);
        }
        return;
    }
    if (!over || !key.hasFlag(kFlagEnabled)) return;
    if (kind == kPointerPress) {
        handleEvent(kEventKindKeyDown, ENKey_Backspace);
        startRepeat();
    } else if (key.hasFlag(kFlagPressed)) {
        pressFeedback(key, false);
        handleEvent(kEventKindKeyUp, ENKey_Backspace);
        stopRepeat();
    }
}

// Each event is offered to the tabs, then the bottom bar, then whichever of the header and the
// edit box is at the top. A release on the tab strip is turned into a Tab key-up and goes no
// further.
void BaseDialog::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    if (tabsActive()) {
        tabBar.handlePointer(kind, event);
        if (kind == kPointerRelease && tabBar.isVisible() && tabBar.bounds().contains(point)) {
            handleEvent(kEventKindKeyUp, ENKey_Tab);
            return;
        }
    }
    if (handleBarPointer(kind, point)) return;
    if (headerBar.isVisible()) {
        handleHeaderPointer(kind, point);
    } else {
        handleDeleteKeyPointer(kind, point);
    }
}

// The count starts again at each press, while repeating_ prevents registering the same event
// twice.
void BaseDialog::startRepeat() {
    repeat_.ticks = 0;
    if (!repeating_) registerEvent(&repeat_);
    repeating_ = true;
}

// Does nothing when no repeat is running, so the destructor can call it without a check.
void BaseDialog::stopRepeat() {
    if (repeating_) unregisterEvent(&repeat_);
    repeating_ = false;
}

// The first three ticks just count; the fourth, about 360 ms after the start, and each later one
// send a complete Backspace stroke.
void BaseDialog::DeleteRepeat::onTick() {
    if (++ticks < kRepeatDelayTicks) return;
    dialog_.handleEvent(kEventKindKeyDown, ENKey_Backspace);
    dialog_.handleEvent(kEventKindKeyUp, ENKey_Backspace);
    // The key-up just sent cleared the pressed look. It must be set again, because
    // handleDeleteKeyPointer stops the repeat on a move or release just when the key is pressed.
    dialog_.editBox.deleteKey.setPressed(true);
}

void BaseDialog::handleCommand(int code) {
    DialogStack* stack = dialogStack();
    switch (code) {
        case ENKey_ShowKeyboard:
            setKeyboardState(kKeyboardShown, true);  // the profile may keep it hidden
            // A new layout of the same bounds makes the bars and tabs follow the changed keyboard
            // state.
            if (stack != nullptr) layout(bounds_, stack->canvas());
            invalidate();
            return;
        case ENKey_Soft1:
        case ENKey_Soft3:
            if (stack != nullptr) stack->close(this, false);
            return;
        case ENKey_Soft2:
            // The meaning of the right key follows its wide caption, even on narrow screens: a
            // close caption closes the dialog, and any other, or no descriptor, returns to the
            // map. Without a stack nothing happens.
            if (descriptor != nullptr && descriptor->rightCaptionWide == kCloseCaption) {
                if (stack != nullptr) stack->close(this, false);
            } else if (stack != nullptr) {
                stack->host().returnToMap();
            }
            return;
        default:
            UIDialog::handleCommand(code);
    }
}

// Tells which command a tap at the point would stand for, without changing any state; 0 means
// none. The title button is tested first, and the bottom bar is left out while the keyboard is
// shown.
int BaseDialog::commandAt(UIPoint point) {
    const SoftKeyBar& title = headerBar.leftKey;
    if (headerBar.isVisible() && title.isVisible() && title.bounds().contains(point)) return ENKey_Soft3;
    if (keyboardState == kKeyboardShown) return 0;
    if (!bottomBar.bounds().contains(point)) return 0;
    const std::pair<const IconTextElement*, int> buttons[] = {{&bottomBar.leftButton, ENKey_Soft1},
                                                              {&bottomBar.rightButton, ENKey_Soft2},
                                                              {&bottomBar.middleButton, ENKey_Ok},
                                                              {&bottomBar.extraButton, kCommandExtraButton}};
    for (const auto& [button, command] : buttons) {
        // The same conditions as in handleBarPointer, so hidden or disabled buttons and those not
        // in the bar at present are passed over.
        if (visibleAndEnabled(*button) && bottomBar.contains(button) && button->bounds().contains(point))
            return command;
    }
    return 0;
}

}  // namespace korvel
