/*
 * Runs an icon menu: it builds the grid from a table, fills in the texts when shown, and turns
 * input into opened dialogs or tool bar commands. The grid is given activateItem as its callback,
 * which creates the item's dialog and hands it to the dialog stack. Pointer events on the tool bar
 * are translated into key events, so both kinds of input share handleEvent and reach handleCommand
 * on release. items_ is null for a missing or an empty table, and title, captions and item lookups
 * depend on that.
 */
#include "ui/grid/GridMenuDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/TextFold.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/ToolkitEnvironment.h"

namespace korvel {
namespace {

constexpr int kLanguageTable = 6;
constexpr int kTitleOverrideEntry = 24;
// Captions of the tool bar without a table: wide and narrow screens.
constexpr int kDefaultLeftWide = 79;
constexpr int kDefaultLeftNarrow = 80;
constexpr int kDefaultRightWide = 68;
constexpr int kDefaultRightNarrow = 84;
constexpr int kHomeCommand = 428;
constexpr int kHomeCaption = 429;

const char* text(int id) {
    return LanguageTable::global().getString(id, kLanguageTable);
}

bool shownAndEnabled(const UIElement& e) {
    return e.isVisible() && e.hasFlag(kFlagEnabled);
}

}  // namespace

GridMenuDialog::GridMenuDialog(const GridMenuTable* table, const char* menuName, int gridParameter) {
    addChild(&toolBar);
    const int count = table != nullptr ? table->itemCount() : 0;
    // An empty table counts as none, so its header is ignored too and onShow uses the default
    // captions.
    items_ = count > 0 ? table : nullptr;
    visibleItems_ = count;
    grid_ = std::make_unique<IconGrid>(
        items_, gridParameter,
        [this](UIDialog* /*top*/, int commandId, uint32_t /*holdMs*/) { activateItem(commandId); }, 0);
    addChild(grid_.get());
    // Hiding goes through grid_ and lowers visibleItems_, so both must be set up first.
    hideConfiguredItems(menuName);
}

GridMenuDialog::~GridMenuDialog() {
    // The tool bar and the grid are members and are destroyed before the base class destructors
    // run, so they are taken off the child list while they still exist.
    removeAllChildren();
}

int GridMenuDialog::findItem(std::string_view iconName, bool folded) const {
    if (items_ == nullptr) return -1;
    for (int i = 0; i < items_->itemCount(); ++i) {
        const char* name = items_->items[size_t(i)].iconName;
        if (name == nullptr) continue;
        // Names from the configuration are compared folded, names given by code exactly. The first
        // match wins.
        if (folded ? accentFoldedEquals(name, iconName) : iconName == name) return i;
    }
    return -1;
}

void GridMenuDialog::hideItem(int index) {
    // findItem returns -1 for an unknown icon or a missing table, which makes this check guard
    // items_ as well.
    if (index < 0) return;
    grid_->hide(items_->items[size_t(index)].commandId);
    --visibleItems_;
}

void GridMenuDialog::hideConfiguredItems(const char* menuName) {
    if (menuName == nullptr || items_ == nullptr) return;
    // Menu and icon names of the configuration are matched without case
    // or accents.
    for (const auto& [menu, icon] : toolkitEnvironment().hiddenMenuItems()) {
        if (accentFoldedEquals(menu, menuName)) hideItem(findItem(icon, true));
    }
}

void GridMenuDialog::hidePlaceholder(std::string_view iconName) {
    // Items hidden by the configuration are already subtracted: four items with one of them hidden
    // leave 3, so the placeholder goes; with two left it stays.
    if (items_ != nullptr && visibleItems_ >= 3) hideItem(findItem(iconName, false));
}

void GridMenuDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    HeaderDialog::layout(rect, canvas);
    // The tool bar takes the bottom 15 % of the dialog.
    const int barTop = rect.bottom - (rect.bottom - rect.top + 1) * 15 / 100;
    toolBar.setBounds(rect.left, barTop, rect.right, rect.bottom);
    Rect area{rect.left, headerBar.bounds().bottom + 1, rect.right, barTop - 1};
    if (margin > 0) {
        // The frame keeps the area before the inset and is set just when there is a margin.
        frameRect_ = area;
        area = {area.left + margin, area.top + margin, area.right - margin, area.bottom - margin};
    }
    gridRect_ = area;
    grid_->layout(area, canvas);
}

void GridMenuDialog::onShow() {
    HeaderDialog::onShow();
    ToolkitEnvironment& host = toolkitEnvironment();
    bool namedTitle = false;
    // A title given through setTitle wins over everything. Without one, a menu whose table has no
    // title takes the application name, or the customisation text if that name is empty; otherwise
    // the table's title is used. If none of these exists, the title text is left alone.
    if (items_ == nullptr || items_->header.title == 0) {
        std::string name = host.applicationName();
        if (name.empty()) host.customisationText(kTitleOverrideEntry, name);
        if (!name.empty()) {
            setTitleText(name);
            namedTitle = true;
        }
    }
    if (titleOverride_) {
        setTitleText(*titleOverride_);
    } else if (!namedTitle && items_ != nullptr && items_->header.title != 0) {
        setTitleText(text(items_->header.title));
    }
    const DialogStack* stack = dialogStack();
    // Without a stack the screen width is unknown and the wide captions are used.
    const bool narrow = stack != nullptr && stack->screenWidth() <= kNarrowScreenWidth;
    const GridMenuHeader* h = items_ != nullptr ? &items_->header : nullptr;
    if (narrow) {
        toolBar.setLeftCaption(text(h != nullptr ? h->leftCaptionNarrow : kDefaultLeftNarrow));
        toolBar.setRightCaption(text(h != nullptr ? h->rightCaptionNarrow : kDefaultRightNarrow));
    } else {
        toolBar.setLeftCaption(text(h != nullptr ? h->leftCaptionWide : kDefaultLeftWide));
        toolBar.setRightCaption(text(h != nullptr ? h->rightCaptionWide : kDefaultRightWide));
    }
    grid_->refresh();
}

IconGridButton* GridMenuDialog::cellByCommand(int commandId) const {
    return grid_->cellByCommand(commandId);
}

bool GridMenuDialog::activateItem(int commandId) {
    if (commandId < 0 || items_ == nullptr) return false;
    const IconGridButton* cell = cellByCommand(commandId);
    // The index is checked against the table as well, because it is used to read the item's row
    // below.
    if (cell == nullptr || !cell->hasFlag(kFlagEnabled) || cell->itemIndex < 0 ||
        cell->itemIndex >= items_->itemCount()) {
        return false;
    }
    const GridMenuItem& item = items_->items[size_t(cell->itemIndex)];
    if (item.dialogFactory == nullptr && item.screenId == 0) return false;
    // The dialog is created before the menu is closed, since createItemDialog is a member of this
    // menu. After the close, just the locals dialog and stack are used.
    UIDialog* dialog = createItemDialog(item);
    DialogStack* stack = dialogStack();
    // An item that replaces the menu closes it first, so that leaving the
    // new dialog returns past the menu.
    if (item.push != 1 && stack != nullptr) stack->close(this, false);
    if (dialog == nullptr) return false;
    // Until show receives it, the new dialog belongs to this method, so it is deleted when there
    // is no stack or the stack is locked.
    if (stack == nullptr || stack->locked) {
        delete dialog;
        return false;
    }
    stack->show(dialog);
    return true;
}

UIDialog* GridMenuDialog::createItemDialog(const GridMenuItem& item) {
    return item.dialogFactory != nullptr ? item.dialogFactory() : nullptr;
}

IconTextElement* GridMenuDialog::toolButton(int code) {
    switch (code) {
        case ENKey_Soft1:
            return &toolBar.leftButton;
        case ENKey_Soft2:
            return &toolBar.rightButton;
        case kCommandMiddleButton:
            return &toolBar.middleButton;
        default:
            return nullptr;
    }
}

void GridMenuDialog::pressButton(IconTextElement& button, bool pressed) {
    button.setPressed(pressed);
    button.invalidate();
}

void GridMenuDialog::handleEvent(int kind, intptr_t id) {
    const int code = int(id);
    const bool up = kind == kEventKindKeyUp;
    if (IconTextElement* button = toolButton(code)) {
        // Key down merely shows the button as pressed; any other kind releases it, and the command
        // runs on key up.
        pressButton(*button, kind == kEventKindKeyDown);
        if (up) handleCommand(code);
        return;
    }
    switch (code) {
        case kCommandCloseTop:
        case kCommandMainMenu:
        case kCommandNavigationMenu:
            if (up) handleCommand(code);
            return;
        // Unlike the commands above, this one acts on any kind of event, without waiting for key
        // up.
        case kCommandBackToMap:
            handleCommand(code);
            return;
        default:
            grid_->handleEvent(kind, code);
    }
}

void GridMenuDialog::handlePointer(int kind, PointerEvent& event) {
    // The grid gets every pointer event first, including those over the tool bar.
    grid_->handlePointer(kind, event);
    const UIPoint p{event.x, event.y};
    const std::pair<IconTextElement*, int> buttons[] = {{&toolBar.leftButton, ENKey_Soft1},
                                                        {&toolBar.middleButton, kCommandMiddleButton},
                                                        {&toolBar.rightButton, ENKey_Soft2}};
    if (kind == kPointerMove) {
        for (const auto& [button, code] : buttons) {
            // Sliding off a button clears its pressed state, so the release that follows finds
            // nothing pressed and sends no command, even if the pointer has returned to the
            // button.
            if (shownAndEnabled(*button) && button->hasFlag(kFlagPressed) && !button->bounds().contains(p)) {
                pressButton(*button, false);
            }
        }
        return;
    }
    if (!toolBar.isVisible() || !toolBar.bounds().contains(p)) return;
    for (const auto& [button, code] : buttons) {
        if (!shownAndEnabled(*button) || !button->bounds().contains(p)) continue;
        const bool pressed = button->hasFlag(kFlagPressed);
        // A release counts only on a button that is pressed, and a press only on one that is not,
        // so a repeated press sends no second key down.
        if (kind == kPointerRelease && pressed) {
            handleEvent(kEventKindKeyUp, code);
        } else if (kind == kPointerPress && !pressed) {
            handleEvent(kEventKindKeyDown, code);
        }
        return;
    }
}

void GridMenuDialog::handleCommand(int code) {
    // The stack is held in a local because it is still needed for its host after closeToRoot has
    // run.
    DialogStack* stack = dialogStack();
    switch (code) {
        case ENKey_Soft1:
            if (stack != nullptr) stack->close(this, false);
            return;
        case ENKey_Soft2:
            if (stack != nullptr) {
                stack->closeToRoot();
                stack->host().refreshMapScreen();
            }
            return;
        default:
            UIDialog::handleCommand(code);
    }
}

void GridMenuDialog::handleKey(int extra, int kind, int /*key*/) {
    grid_->tapCell(extra, kind == kEventKindKeyUp);
}

int GridMenuDialog::commandIndexAt(UIPoint point) {
    return grid_->cellIndexAt(point);
}

int GridMenuDialog::commandAt(UIPoint point) {
    const SoftKeyBar& title = headerBar.leftKey;
    if (headerBar.isVisible() && title.isVisible() && title.bounds().contains(point)) return ENKey_Soft3;
    if (!toolBar.isVisible() || !toolBar.bounds().contains(point)) return 0;
    // What each button sends, so that a recorded macro replays it.
    const std::pair<const IconTextElement*, int> buttons[] = {{&toolBar.leftButton, ENKey_Soft1},
                                                              {&toolBar.rightButton, ENKey_Soft2},
                                                              {&toolBar.middleButton, kCommandMiddleButton}};
    for (const auto& [button, code] : buttons) {
        // A hidden or disabled button still claims its area: the answer is 0 and the other buttons
        // are not tried.
        if (button->bounds().contains(point)) return shownAndEnabled(*button) ? code : 0;
    }
    return 0;
}

void GridMenuDialog::clickAt(UIPoint pressPoint, UIPoint releasePoint) {
    const Rect& g = grid_->bounds();
    // Both ends must lie in the grid for a cell click; otherwise the tap is passed on as a release
    // at its end point.
    if (g.contains(pressPoint) && g.contains(releasePoint)) {
        grid_->click(pressPoint, releasePoint);
        return;
    }
    PointerEvent event;
    event.x = releasePoint.x;
    event.y = releasePoint.y;
    handlePointer(kPointerRelease, event);
}

void GridMenuDialog::setTitle(std::string_view format, std::initializer_list<FormatArg> args) {
    // The text is just stored here; onShow puts it in the header, so it has to be set before the
    // menu is shown.
    titleOverride_ = safeFormat(format, args);
}

void GridMenuDialog::setItemCaption(std::string_view format, int commandId, std::initializer_list<FormatArg> args) {
    // This does not refresh the grid, unlike setItem428Caption; onShow refreshes it later.
    grid_->setCaptionOverride(commandId, safeFormat(format, args));
}

void GridMenuDialog::setItem428Caption() {
    grid_->setCaptionOverride(kHomeCommand, text(kHomeCaption));
    grid_->refresh();
}

}  // namespace korvel
