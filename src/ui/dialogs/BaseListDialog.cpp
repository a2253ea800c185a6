/*
 * Runs a screen made of a scrolling list between the title strip and the lowest bar. layout lets
 * the base place the bars first, then updateListArea fits the pane into what is left. Pen events
 * go to both the base and the pane, while keys are shared out by code. The right soft key ends in
 * showPositionForMode, which starts navigation, moves the map or does nothing, depending on the
 * position and the dialog's input mode.
 */
#include "ui/dialogs/BaseListDialog.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/input/GestureStroke.h"
#include "ui/lists/ListItem.h"

#include <charconv>

namespace korvel {

namespace {
// Both coordinates must hold the largest int to mean "no position"; one alone still counts as a
// place.
bool noPosition(UIPoint p) {
    return p.x == 0x7FFFFFFF && p.y == 0x7FFFFFFF;
}
}  // namespace

void showFocusedPosition(UIDialog& dialog, bool allModesShow) {
    showPositionForMode(dialog.dialogStack(), dialog.getFocusedPosition(), dialog.inputMode, allModesShow);
}

// The missing position is tested before the mode, so it leads back to the map even in the hand-on
// modes. Mode 4 or 8 navigates; mode 10 does nothing with allModesShow false and shows the map
// with it true.
void showPositionForMode(DialogStack* stack, UIPoint position, int mode, bool allModesShow) {
    if (stack == nullptr) {
        return;
    }
    if (noPosition(position)) {
        stack->closeToRoot();
        stack->host().returnToMap();
        return;
    }
    if (mode == kTownNavigateListMode || mode == kNearNavigateListMode) {
        stack->host().navigateTo(position);
    } else if (allModesShow || mode < kFirstHandOnListMode || mode > kLastHandOnListMode) {
        stack->closeToRoot();
        stack->host().centreMapOn(position, BaseListDialog::kItemScale);
    }
}

BaseListDialog::BaseListDialog(const DialogDescriptor* descriptor) : BaseDialog(descriptor) {
    setFlag(kFlagOpaque, false);  // the rows paint the area
    addChild(&listPane);
}

// The pane goes while still attached: its rows' labels leave the tick list.
BaseListDialog::~BaseListDialog() = default;

void BaseListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // A screen's hold threshold may come from the OEM configuration.
    std::string value;
    if (toolkitEnvironment().namedConfigValue(getClassName(), value)) {
        int threshold = 0;
        // from_chars leaves threshold alone when it can't parse a number, so unreadable text sets
        // a hold threshold of 0, while a negative number keeps the one already set.
        std::from_chars(value.data(), value.data() + value.size(), threshold);
        if (threshold >= 0) listPane.container().holdThreshold = uint32_t(threshold);
    }
    BaseDialog::layout(rect, canvas);
    updateListArea();
}

void BaseListDialog::updateListArea() {
    const int top = headerBar.bounds().bottom + 1;
    int bottom;
    if (tabBar.isVisible() && !tabEntries.empty()) {
        bottom = tabBar.bounds().top - 1;
    } else {
        bottom = bottomBar.bounds().top - 1;
        bottomBar.setFlag(kFlagVisible, true);
    }
    DialogStack* stack = dialogStack();
    // The canvas comes from the stack, so a dialog that is on no stack leaves the pane where it
    // was.
    if (stack == nullptr) return;
    listPane.layout(Rect{bounds_.left, top, bounds_.right, bottom}, stack->canvas());
}

void BaseListDialog::scrollToItem(int index) {
    ContainerPane& container = listPane.container();
    if (index < 0 || index >= container.itemCount()) return;
    const int visible = container.bounds().bottom - container.bounds().top + 1;
    // The distance the content can scroll. With content 1000 high, 500 visible and rows of 40,
    // item 5 starts at 200, which is 40 percent of the range of 500; item 15 starts at 600 and is
    // capped at 100 percent. Content that fits gives a range of 0 or less and stays at 0 percent.
    const int range = container.contentHeight() - visible;
    int sum = 0;
    for (int i = 0; i < index; ++i) sum += container.rowHeightOf(i);
    // The offset that puts the item at the top is sum: its share of the range.
    const float percent = range > 0 ? std::min(float(sum) * 100.0f / float(range), 100.0f) : 0.0f;
    container.stopScrolling();
    container.setSelectedItem(index);
    // The container's children are the rows from firstIndex on, so item 12 with firstIndex 10 is
    // child 2. An item without a child row at this moment is only recorded as selected.
    const int onScreen = index - container.firstIndex();
    if (onScreen >= 0 && onScreen < container.childCount()) {
        container.deselectAt(container.selectedIndex());
        container.selectAt(onScreen);
    }
    container.scrollToPercent(percent);
    listPane.followContainer(false);
}

ListItem* BaseListDialog::selectedItem() const {
    const ContainerPane& container = const_cast<BaseListDialog*>(this)->listPane.container();
    const int index = container.selectedItem();
    if (index < 0 || index >= container.itemCount()) return nullptr;
    return (*container.items())[size_t(index)];
}

void BaseListDialog::handlePointer(int kind, PointerEvent& event) {
    BaseDialog::handlePointer(kind, event);
    listPane.handlePointer(kind, event);
}

void BaseListDialog::handleEvent(int kind, intptr_t id) {
    const int code = int(id);
    switch (code) {
        case ENKey_Up:
        case ENKey_Down:
        case ENKey_Left:
        case ENKey_Right:
        case ENKey_Tab:
            // While the tabs are active, Left, Right and Tab skip the list and go to the base
            // alone; Up and Down still reach both.
            if (!(tabsActive() && code != ENKey_Up && code != ENKey_Down)) listPane.handleEvent(kind, code);
            BaseDialog::handleEvent(kind, code);
            return;
        default:
            break;
    }
    if (kind == kEventKindKeyUp) {
        if (code == ENKey_Soft2 && bottomBar.rightButton.hasFlag(kFlagEnabled)) {
            handleCommand(code);
            return;
        }
        if (code == kCommandCloseTop || code == kCommandMainMenu || code == kCommandNavigationMenu) {
            DialogStack* stack = dialogStack();
            // The top dialog of the stack, which may be another one than this, can refuse these
            // commands. The key counts as handled either way and goes no further.
            const bool ignored = stack != nullptr && stack->top() != nullptr && stack->top()->ignoresGlobalCommands();
            if (!ignored) handleCommand(code);
            return;
        }
    }
    listPane.handleEvent(kind, code);
    BaseDialog::handleEvent(kind, code);
}

void BaseListDialog::handleCommand(int code) {
    if (code == ENKey_Soft2) {
        showFocusedPosition(*this, false);
        return;
    }
    BaseDialog::handleCommand(code);
}

void BaseListDialog::onSwipe(int direction, int speed, UIPoint start, UIPoint end) {
    if (keyboardState != kKeyboardShown && listPane.flingSwipe(direction, speed, start, end)) {
        return;
    }
    UIDialog::onSwipe(direction, speed, start, end);
}

}  // namespace korvel
