/*
 * Builds a menu of icon cells with a close icon and reports the chosen entry to the dialog that
 * was on top when the menu was built. Construction turns the enabled entries into a table that the
 * grid is given by pointer, so table and captions must outlive the grid. Layout places the grid
 * inside the frame of the base pane and sizes the close icon. Events that do not close the menu go
 * on to the grid, whose callback ends in choose().
 */
#include "ui/menus/PopupMenu.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/PixelRules.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/elements/DialogSnapshot.h"
#include "ui/grid/IconGrid.h"
#include "ui/grid/IconGridButton.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kPopupStyle = 1;
constexpr int kIconSteps[] = {16, 24, 32, 48, 64, 96, 128};

bool closesMenu(int command) {
    return command == ENKey_Soft1 || command == ENKey_Soft2 || command == kCommandCloseTop;
}

}  // namespace

// Button set 0 leaves the pane without keys, and the null format gives it an empty message. The
// opener is read from the stack here, so the menu has to be built before it is pushed.
PopupMenu::PopupMenu(DialogStack& stack, const std::vector<PopupMenuEntry>& source)
    : OptionPane(stack, 0, static_cast<const char*>(nullptr), ResultCallback{}), opener_(stack.top()) {
    // The frame is the scheme's shade laid over the dimmed screen once and
    // drawn opaque, so that the screen beneath does not show through it.
    frame_.backgroundColour =
        blendArgb(UIScheme::current().PopupMenuBackgroundColor, DialogSnapshot::kVeil | 0xFF000000);
    addChild(&closeIcon_);
    buildItems(source);
    grid_ = std::make_unique<IconGrid>(
        &items_, kCellsPerPage, [this](UIDialog*, int command, uint32_t heldMs) { choose(command, heldMs); },
        kPopupStyle);
    addChild(grid_.get());
}

PopupMenu::~PopupMenu() {
    // The grid and the close icon go before the pane that lists them.
    removeAllChildren();
}

void PopupMenu::buildItems(const std::vector<PopupMenuEntry>& source) {
    captions_.clear();
    items_ = GridMenuTable{};
    items_.header.iconSizes.assign(std::begin(kIconSteps), std::end(kIconSteps));
    // The limit is applied before disabled entries are dropped: of 25 entries with only the first
    // 3 disabled, 17 are shown, not 20.
    const size_t offered = std::min(source.size(), kMaxEntries);
    std::vector<const PopupMenuEntry*> shown;
    for (size_t i = 0; i < offered; ++i) {
        if (source[i].enabled) shown.push_back(&source[i]);
    }
    // The captions are complete before the table points into them.
    for (const PopupMenuEntry* entry : shown) captions_.push_back(entry->caption);
    for (size_t i = 0; i < shown.size(); ++i) {
        GridMenuItem item;
        item.iconName = captions_[i].c_str();
        item.commandId = shown[i]->command;
        item.secondString = shown[i]->second;
        item.enabled = 1;
        item.cellFactory = &IconGridButton::create;
        items_.items.push_back(item);
    }
}

void PopupMenu::layout(const Rect& rect, RasterCanvas& canvas) {
    OptionPane::layout(rect, canvas);
    const Rect& panel = frame_.bounds();
    const int r = frame_.cornerRadius;
    // Near the screen's edge the icon shrinks to stay on the screen.
    int s = 2 * r;
    const int space = rect.right - panel.right;
    // With a corner radius of 10 the half-size starts at 20; if only 15 pixels remain to the right
    // of the panel it becomes 13.
    if (space < s) s = space * 90 / 100;
    closeIcon_.setBounds(panel.right - s, panel.top - s, panel.right + s, panel.top + s - kCloseIconCut);
    if (grid_ != nullptr) {
        grid_->layout({panel.left + r, panel.top + s / 2 + r, panel.right - r + 1, panel.bottom - s / 2 - r}, canvas);
    }
    const int width = closeIcon_.bounds().right - closeIcon_.bounds().left + 1;
    // The steps ascend, so the last one that fits is the largest: a half-size of 20 gives a width
    // of 41 and the name "32/exit". A width below 16 keeps the first step.
    closeIconSize_ = kIconSteps[0];
    for (int step : kIconSteps) {
        if (step <= width) closeIconSize_ = step;
    }
    closeIcon_.setImageName(safeFormat("%d/exit", {closeIconSize_}).c_str());
}

void PopupMenu::onShow() {
    OptionPane::onShow();
    if (grid_ != nullptr) grid_->refresh();
}

void PopupMenu::handleEvent(int kind, intptr_t key) {
    if (kind == kEventKindKeyUp && closesMenu(int(key))) {
        handleCommand(int(key));
        return;
    }
    if (grid_ != nullptr) grid_->handleEvent(kind, key);
}

void PopupMenu::handlePointer(int kind, PointerEvent& event) {
    // A press or release over the close icon becomes an event of the second soft key, so the menu
    // closes on the release. Moves go to the grid even over the icon.
    if (kind != kPointerMove && closeIcon_.bounds().contains({event.x, event.y})) {
        handleEvent(kind == kPointerPress ? kEventKindKeyDown : kEventKindKeyUp, ENKey_Soft2);
        return;
    }
    if (grid_ != nullptr) grid_->handlePointer(kind, event);
}

void PopupMenu::handleCommand(int command) {
    if (closesMenu(command)) {
        stack().close(this, false);
        return;
    }
    OptionPane::handleCommand(command);
}

void PopupMenu::itemChosen(int commandId) {
    choose(commandId, 0);
}

// The menu is closed before the opener is told, so a dialog shown by the opener's handler does not
// end up above a menu still in place.
void PopupMenu::choose(int commandId, uint32_t heldMs) {
    DialogStack& dialogs = stack();
    dialogs.close(this, false);
    // The opener may have left the stack while the menu was up.
    if (opener_ != nullptr && dialogs.isOnStack(opener_)) opener_->onMenuItem(commandId, heldMs);
}

}  // namespace korvel
