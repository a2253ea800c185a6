// The item table of a grid menu: a header with the title, the soft-key
// captions and the icon sizes, then one entry per item with its icon, its
// command, its cell factory and the dialog it opens. The tables are static
// and belong to the menus that use them; a launcher menu fills one at run
// time.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

class IconGridButton;
class UIDialog;

using GridCellFactory = IconGridButton* (*)(const char* iconName);
using GridDialogFactory = UIDialog* (*)();

struct GridMenuHeader {
    // String numbers of language table 6; a title of 0 uses the application name.
    int32_t title = 0;
    int32_t leftCaptionWide = 0;
    int32_t leftCaptionNarrow = 0;
    int32_t rightCaptionWide = 0;
    int32_t rightCaptionNarrow = 0;
    // The icon sizes the grid may pick from, smallest first.
    std::vector<uint16_t> iconSizes;
};

struct GridMenuItem {
    // The image the grid draws; "dummy_icon" marks a placeholder.
    const char* iconName = nullptr;
    // The icon alignment of the item's cell (IconGridButton::Alignment).
    int32_t alignment = 2;
    // The command of the item, and its caption in language table 6.
    int32_t commandId = 0;
    int32_t secondString = 0;
    int32_t reserved = 0;
    int32_t group = 0;
    // The cell is enabled only when this is 1.
    int32_t enabled = 1;
    // Makes the item's cell; the list of items ends at the first entry
    // without one.
    GridCellFactory cellFactory = nullptr;
    // 1 shows the item's dialog over the menu; anything else replaces the menu.
    uint8_t push = 1;
    // Creates the item's dialog; null for items that open nothing.
    GridDialogFactory dialogFactory = nullptr;
    // The dialog id of the screen the item opens, and the mode it opens
    // in, for a menu that makes its items' screens itself
    // (GridMenuDialog::createItemDialog); 0 for none.
    static constexpr int32_t kDefaultScreenMode = 0;
    int32_t screenId = 0;
    int32_t screenMode = kDefaultScreenMode;
};

struct GridMenuTable {
    GridMenuHeader header;
    std::vector<GridMenuItem> items;

    // The items before the first entry without a cell factory.
    int itemCount() const {
        int n = 0;
        while (size_t(n) < items.size() && items[size_t(n)].cellFactory != nullptr) ++n;
        return n;
    }
};

}  // namespace korvel
