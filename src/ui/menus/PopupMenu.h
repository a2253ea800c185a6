// The context menu of the map, favourite and point-of-interest screens: an
// option pane without buttons whose panel holds an icon grid of the
// entries and a close icon on its top-right corner. Choosing an entry
// closes the menu and hands the entry to the dialog that opened it.
#pragma once

#include "ui/elements/ImageElement.h"
#include "ui/grid/GridMenuTable.h"
#include "ui/panes/OptionPane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class IconGrid;

// One entry of a pop-up menu: its command (also the language text of its
// caption), a second value, the name of its icon and whether it is offered.
struct PopupMenuEntry {
    int32_t command = 0;
    int32_t second = 0;
    std::string caption;
    bool enabled = true;
};

class PopupMenu : public OptionPane {
public:
    static constexpr int kDialogId = 85;
    // Entries beyond this many are not offered.
    static constexpr size_t kMaxEntries = 20;
    static constexpr int kCellsPerPage = 4;
    // The space the close icon leaves below the panel's corner.
    static constexpr int kCloseIconCut = 10;

    // The dialog on top of the stack now is the one that hears the choice.
    PopupMenu(DialogStack& stack, const std::vector<PopupMenuEntry>& source);
    ~PopupMenu() override;

    const char* getClassName() const override { return "PopupMenu"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t key) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int command) override;
    void onShow() override;
    // Closes the menu, then hands the entry's command to the opener.
    void itemChosen(int commandId) override;

    IconGrid* grid() const { return grid_.get(); }
    const GridMenuTable& items() const { return items_; }
    const ImageElement& closeIcon() const { return closeIcon_; }
    int closeIconSize() const { return closeIconSize_; }

private:
    // Closes the menu, then hands the entry and how long it was held to the
    // opener.
    void choose(int commandId, uint32_t heldMs);
    // The grid's table: the first kMaxEntries entries, the enabled ones only.
    void buildItems(const std::vector<PopupMenuEntry>& source);

    UIDialog* opener_;
    ImageElement closeIcon_;
    int closeIconSize_ = 0;
    // The captions the table's icon names point into.
    std::vector<std::string> captions_;
    GridMenuTable items_;
    std::unique_ptr<IconGrid> grid_;
};

}  // namespace korvel
