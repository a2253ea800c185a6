/*
 * Drives the interface with taps, named keys, typed text and commands, and reads back what the top
 * dialog shows. Input goes to the dialog stack and is followed by a flush, except for a press or a
 * move, which leave it to the release. Visible rows carry their texts together with a point to
 * tap, so finding a row and tapping it work from the same list. On this rests the walk, which
 * tries the entries of a menu or list in turn and names the effect by comparing screens, printed
 * text and stored state before and after.
 */
#include "main/ScreenDriver.h"

#include "graphics/image/PngWriter.h"
#include "screens/map/MapPane.h"
#include "screens/maps/MapListItems.h"
#include "screens/menus/MenuHost.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/NamedFields.h"
#include "ui/UIDialog.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/grid/GridMenuDialog.h"
#include "ui/grid/HeaderDialog.h"
#include "ui/grid/IconGrid.h"
#include "ui/lists/ContainerPane.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/UIRow.h"
#include "ui/menus/PopupMenu.h"
#include "ui/panes/OptionPane.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/EditableRowItem.h"
#include "ui/rows/PoiRowItem.h"
#include "ui/rows/TogglerRowItem.h"
#include "ui/text/OnScreenKeyboard.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace korvel {

namespace {

// The two texts a row shows: title and second line, an editor field's
// label and value, a toggler's caption and choice, a button's two lines.
void rowTexts(const ListItem& item, std::string& title, std::string& subtitle) {
    // An item that gives its own shown texts is believed; the classes below are tried for the
    // others. For an item of no known class both strings stay as the caller passed them.
    if (item.shownTexts(title, subtitle)) {
        return;
    }
    if (const auto* row = dynamic_cast<const RowItem*>(&item); row != nullptr) {
        title = row->text;
        subtitle = row->extraText;
    } else if (const auto* field = dynamic_cast<const EditableRowItem*>(&item); field != nullptr) {
        title = field->label.value_or("");
        subtitle = field->value.value_or("");
    } else if (const auto* toggler = dynamic_cast<const TogglerRowItem*>(&item); toggler != nullptr) {
        title = toggler->title;
        subtitle = toggler->currentText();
    } else if (const auto* button = dynamic_cast<const ButtonRowItem*>(&item); button != nullptr) {
        title = button->title;
        subtitle = button->subtitle;
    } else if (const auto* entry = dynamic_cast<const PoiRowItem*>(&item); entry != nullptr) {
        // A selection list's entry: a category, a group, a road to avoid.
        title = entry->text.value_or("");
    } else if (const auto* map = dynamic_cast<const MapListItem*>(&item); map != nullptr) {
        // An installed map: its name and its release.
        title = map->displayName;
        subtitle = displayDate(map->dateText);
    }
}

// One entry of the key table: the name a script uses and the code sent for it.
struct NamedKey {
    std::string_view name;
    int code;
};

// The program's key map: the soft keys stand for back (right) and menu (left),
// "ok" for the middle key that opens a screen's options; the zoom keys give
// the map screen's zoom commands, the volume keys the volume.
constexpr NamedKey kKeys[] = {
    {"up", ENKey_Up},
    {"down", ENKey_Down},
    {"left", ENKey_Left},
    {"right", ENKey_Right},
    {"enter", ENKey_Enter},
    {"back", ENKey_Soft2},
    {"menu", ENKey_Soft1},
    {"ok", ENKey_Ok},
    {"zoomin", MapPane::kZoomIn},
    {"zoomout", MapPane::kZoomOut},
    {"volumeup", ENKey_VolumeUp},
    {"volumedown", ENKey_VolumeDown},
};

// The code points of a UTF-8 text; a broken sequence yields its bytes.
std::vector<uint32_t> codePoints(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = uint8_t(text[i]);
        // The lead byte tells how many bytes follow, and the shifted mask strips its length bits.
        // For the bytes C3 A9, extra is 1 and the mask 0x1F: C3 leaves 3, and 3 << 6 | 0x29 gives
        // 0xE9, "é".
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        // A sequence cut off by the end of the text is broken from the start, so the loop below
        // never reads past it.
        bool whole = i + size_t(extra) < text.size();
        for (int k = 1; whole && k <= extra; ++k) {
            const auto next = uint8_t(text[i + size_t(k)]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(whole ? c : lead);
        // After a broken sequence the step is one byte, so the bytes behind the lead are decoded
        // anew and none is lost.
        i += whole ? size_t(extra) + 1 : 1;
    }
    return out;
}

// Gathers the list panes depth first, in child order. A hidden element hides its whole subtree,
// and the search does not go into a pane it has found. A null element is allowed, since the cast
// of it fails, so an empty dialog stack yields no panes.
void collectPanes(UIElement* element, std::vector<ContainerPane*>& panes) {
    auto* component = dynamic_cast<UIComponent*>(element);
    if (component == nullptr || !element->isVisible()) {
        return;
    }
    if (auto* pane = dynamic_cast<ContainerPane*>(element); pane != nullptr) {
        panes.push_back(pane);
        return;
    }
    for (int i = 0; i < component->childCount(); ++i) {
        collectPanes(component->childAt(i), panes);
    }
}

}  // namespace

void ScreenDriver::flush() {
    stack_.flush();
}

// Press and release fall on the same point with no move between them; the flush comes from the
// release.
void ScreenDriver::tap(int x, int y) {
    stack_.onPointerDown({x, y}, true);
    release(x, y);
}

// Leaves the pointer down, so that moves can follow and make a drag; release must end it.
void ScreenDriver::press(int x, int y) {
    stack_.onPointerDown({x, y}, true);
}

void ScreenDriver::move(int x, int y) {
    stack_.onPointerMove({x, y}, true);
}

void ScreenDriver::release(int x, int y) {
    stack_.onPointerRelease({x, y}, true);
    flush();
}

// The table is searched first, then a single ASCII letter or digit stands for its own character
// code with its case kept: "a" gives 97, "A" gives 65. The result 0 means an unknown name, which
// key() refuses without sending anything.
int ScreenDriver::keyCode(std::string_view name) {
    for (const NamedKey& key : kKeys) {
        if (key.name == name) {
            return key.code;
        }
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) != 0) {
        return name[0];
    }
    return 0;
}

bool ScreenDriver::key(std::string_view name) {
    const int code = keyCode(name);
    if (code == 0) {
        return false;
    }
    stack_.onKeyDown(code, true, -1);
    stack_.onKeyUp(code, true, -1);
    flush();
    return true;
}

// Sends a key down and up for each code point rather than each byte, so "é" is one key. The screen
// is flushed once, after the last of them.
void ScreenDriver::type(std::string_view text) {
    for (uint32_t c : codePoints(text)) {
        stack_.onKeyDown(int(c), true, -1);
        stack_.onKeyUp(int(c), true, -1);
    }
    flush();
}

// False only when there is no dialog at all; true says the command was delivered, not that
// something answered it.
bool ScreenDriver::command(int id) {
    UIDialog* top = stack_.top();
    if (top == nullptr) {
        return false;
    }
    // A grid menu's items are chosen by their commands, as a tap would.
    auto* menu = dynamic_cast<GridMenuDialog*>(top);
    auto* popup = dynamic_cast<PopupMenu*>(top);
    if (menu != nullptr && menu->cellByCommand(id) != nullptr) {
        menu->activateItem(id);
    } else if (popup != nullptr && popup->grid() != nullptr && popup->grid()->cellByCommand(id) != nullptr) {
        // So are a pop-up menu's entries.
        popup->itemChosen(id);
    } else {
        // An id without a cell in the menu, or a dialog of another kind, gets the id as a key-up
        // event.
        top->handleEvent(kEventKindKeyUp, id);
    }
    flush();
    return true;
}

std::vector<ScreenDriver::VisibleRow> ScreenDriver::visibleRows() const {
    std::vector<VisibleRow> rows;
    std::vector<ContainerPane*> panes;
    collectPanes(stack_.top(), panes);
    for (ContainerPane* pane : panes) {
        // A pane holds rows for the part of the list it shows: row k stands for item firstIndex +
        // k. With firstIndex 5, row 2 shows item 7.
        for (int k = 0; pane->items() != nullptr && k <= pane->lastIndex() - pane->firstIndex(); ++k) {
            const UIRow* row = pane->rowAt(k);
            const int index = pane->firstIndex() + k;
            // The pane's range can name a row that does not exist or an item outside the list;
            // both are passed over before the item is indexed.
            if (row == nullptr || index < 0 || index >= pane->itemCount()) {
                continue;
            }
            const Rect& box = row->bounds();
            // Rows wholly above or below the pane are left out, as a tap could not reach them.
            if (box.bottom < pane->bounds().top || box.top > pane->bounds().bottom) {
                continue;
            }
            VisibleRow visible;
            rowTexts(*(*pane->items())[size_t(index)], visible.title, visible.subtitle);
            visible.x = (box.left + box.right) / 2;
            // The middle of the part inside the pane, not of the row: in a pane from 100 to 300, a
            // row from 280 to 340 gets y = 290, while its own middle, 310, would miss the pane.
            visible.y = (std::max(box.top, pane->bounds().top) + std::min(box.bottom, pane->bounds().bottom)) / 2;
            rows.push_back(std::move(visible));
        }
    }
    return rows;
}

std::optional<ScreenDriver::VisibleRow> ScreenDriver::findRow(std::string_view titleStart,
                                                              std::string_view subtitleStart) const {
    for (const VisibleRow& visible : visibleRows()) {
        // Both texts are compared by their beginnings, so an empty start matches everything and a
        // text shorter than the start does not match. The first row in pane order wins.
        if (std::string_view(visible.title).substr(0, titleStart.size()) == titleStart &&
            std::string_view(visible.subtitle).substr(0, subtitleStart.size()) == subtitleStart) {
            return visible;
        }
    }
    return std::nullopt;
}

// Reaches rows in view and does not scroll; false means that no such row is shown and nothing was
// tapped.
bool ScreenDriver::row(std::string_view titleStart) {
    const std::optional<VisibleRow> found = findRow(titleStart);
    if (found) {
        tap(found->x, found->y);
    }
    return found.has_value();
}

bool ScreenDriver::hasRow(std::string_view titleStart, std::string_view subtitleStart) const {
    return findRow(titleStart, subtitleStart).has_value();
}

std::string ScreenDriver::topDialogName() const {
    const UIDialog* top = stack_.top();
    return top != nullptr ? top->getClassName() : "";
}

// Two families of dialogs carry a title; for others, and for an empty stack, the result is empty.
std::string ScreenDriver::topDialogTitle() const {
    if (const auto* dialog = dynamic_cast<const BaseDialog*>(stack_.top()); dialog != nullptr) {
        return dialog->headerBar.title();
    }
    if (const auto* dialog = dynamic_cast<const HeaderDialog*>(stack_.top()); dialog != nullptr) {
        return dialog->title();
    }
    return "";
}

std::string ScreenDriver::keyboardLayout() const {
    if (stack_.top() == nullptr || stack_.top()->keyboardState != kKeyboardShown) return "closed";
    // Indexed by the keyboard's mode number, so the order of the names must follow those numbers;
    // a mode outside the table reads as "none".
    static constexpr const char* kNames[] = {"letters", "qwerty",   "phone",       "digits", "none",
                                             "symbols", "extended", "coordinates", "numeric"};
    const int mode = stack_.keyboard().mode();
    return mode >= 0 && mode < int(std::size(kNames)) ? kNames[mode] : "none";
}

// The text form of the top dialog. effectOf compares two of these to see whether a choice changed
// the screen, so what is not printed here does not count as shown.
std::vector<std::string> ScreenDriver::print() const {
    std::vector<std::string> lines{"dialog " + topDialogName()};
    for (const VisibleRow& visible : visibleRows()) {
        lines.push_back("row \"" + visible.title + "\" \"" + visible.subtitle + "\"");
    }
    // A question or notice prints the text it asks or tells.
    if (const auto* pane = dynamic_cast<const OptionPane*>(stack_.top()); pane != nullptr) {
        lines.push_back("field Message \"" + pane->messageText() + "\"");
    }
    if (const auto* fields = dynamic_cast<const NamedFields*>(stack_.top()); fields != nullptr) {
        for (const NamedField& field : fields->namedFields()) {
            lines.push_back("field " + field.name + " \"" + field.text + "\"");
        }
    }
    return lines;
}

bool ScreenDriver::shot(const std::string& path) {
    // Flushed first, so that the picture holds the effect of earlier input.
    flush();
    const uint16_t* pixels = stack_.framePixels();
    return pixels != nullptr && writeRgb565Png(path, pixels, stack_.screenWidth(), stack_.screenHeight());
}

std::optional<uint16_t> ScreenDriver::pixel(int x, int y) {
    flush();
    const uint16_t* pixels = stack_.framePixels();
    const int width = stack_.screenWidth(), height = stack_.screenHeight();
    if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
    // The frame lies row after row: on a screen 800 wide, the point (10, 2) is pixel 2 * 800 + 10
    // = 1610.
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void ScreenDriver::tick() {
    stack_.tick();
    flush();
}

// From the root up to the top dialog. The walk ends at the top even if that dialog has a next one.
std::vector<UIDialog*> ScreenDriver::dialogs() const {
    std::vector<UIDialog*> chain;
    for (UIDialog* dialog = stack_.root(); dialog != nullptr;
         dialog = dialog == stack_.top() ? nullptr : dialog->next) {
        chain.push_back(dialog);
    }
    return chain;
}

// Makes one choice, names its effect and brings the walked dialog back to the top. The answer is
// the strongest change found: another chain of dialogs gives the top one's name, then "shown" for
// a changed text, then "stored" for a change that only the stored state reveals.
std::string ScreenDriver::effectOf(UIDialog*& walked, const std::function<void()>& choose,
                                   const std::function<std::string()>& storedState) {
    const std::vector<UIDialog*> before = dialogs();
    const std::vector<std::string> shown = print();
    const std::string stored = storedState();
    choose();
    flush();
    std::string effect = "nothing";
    // The chains are compared dialog by dialog, so a screen that closed counts as much as one that
    // opened.
    if (dialogs() != before) {
        effect = topDialogName();
    } else if (print() != shown) {
        effect = "shown";
    } else if (storedState() != stored) {
        effect = "stored";
    }
    if (stack_.isOnStack(walked)) {
        // Screens the choice opened above the walked dialog are closed, so that the next choice
        // starts from the same place.
        stack_.popTo(walked);
    } else {
        // The menu went (it closed to the map): it is made again as its
        // chain of screens was.
        stack_.closeToRoot();
        for (size_t i = 1; i < before.size(); ++i) {
            UIDialog* again = menus_.createScreen(before[i]->getDialogId(), 0);
            if (again == nullptr) break;
            stack_.show(again);
        }
        // The caller's pointer moves on to whatever is on top now. This is why walk() casts the
        // dialog again before each entry.
        walked = stack_.top();
    }
    flush();
    return effect;
}

// Tries the entries of the top dialog one after another and reports a line for each. A dialog that
// is neither a grid menu nor a list gives just the "walk" line, an empty stack nothing.
std::vector<std::string> ScreenDriver::walk(const std::function<std::string()>& storedState,
                                            const std::vector<int>& last, const std::function<void()>& settle) {
    UIDialog* walked = stack_.top();
    if (walked == nullptr) {
        return {};
    }
    std::vector<std::string> lines{"walk " + topDialogName()};
    if (auto* menu = dynamic_cast<GridMenuDialog*>(walked); menu != nullptr && menu->grid() != nullptr) {
        // The ids are copied before the first choice, because a choice may close the menu and have
        // it made again.
        std::vector<int> order;
        for (const GridMenuItem& item : menu->grid()->table()->items) {
            if (std::find(last.begin(), last.end(), item.commandId) == last.end()) order.push_back(item.commandId);
        }
        // The commands of "last" go to the end in their given order: items 1, 2, 3, 4 with last =
        // {2} run as 1, 3, 4, 2. One that the menu does not have is reported as "hidden".
        order.insert(order.end(), last.begin(), last.end());
        for (int id : order) {
            auto* current = dynamic_cast<GridMenuDialog*>(walked);
            const bool shown = current != nullptr && current->cellByCommand(id) != nullptr;
            // Runs before effectOf records the starting state, so changes that come from settling
            // are not taken for an effect of the choice.
            if (shown) settle();
            const std::string effect = shown ? effectOf(
                                                   walked, [this, id] { command(id); }, storedState)
                                             : std::string("hidden");
            lines.push_back("tile " + std::to_string(id) + " " + effect);
        }
        return lines;
    }
    auto* list = dynamic_cast<BaseListDialog*>(walked);
    const int count = list != nullptr && list->listPane.container().items() != nullptr
                          ? int(list->listPane.container().items()->size())
                          : 0;
    for (int index = 0; index < count; ++index) {
        list = dynamic_cast<BaseListDialog*>(walked);
        // A choice may have replaced the dialog or shortened its list, so both are checked again;
        // the walk ends early rather than index past the end.
        if (list == nullptr || list->listPane.container().items() == nullptr ||
            index >= int(list->listPane.container().items()->size())) {
            break;
        }
        std::string title, subtitle;
        // The title is taken before the choice, which may change the row's text.
        rowTexts(*(*list->listPane.container().items())[size_t(index)], title, subtitle);
        // The row comes into view and is selected before it counts.
        list->scrollToItem(index);
        settle();
        flush();
        const std::string effect = effectOf(
            walked, [list] { list->handleEvent(kEventKindKeyUp, ENKey_Enter); }, storedState);
        lines.push_back("row \"" + title + "\" " + effect);
    }
    return lines;
}

}  // namespace korvel
