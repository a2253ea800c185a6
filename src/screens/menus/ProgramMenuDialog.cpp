/*
 * Opens a menu item's screen through the menu host, using the dialog id and mode in the item's
 * table entry.
 */
#include "screens/menus/ProgramMenuDialog.h"

namespace korvel {

ProgramMenuDialog::ProgramMenuDialog(const MenuContext& context, const GridMenuTable* table, const char* menuName,
                                     int gridParameter)
    : GridMenuDialog(table, menuName, gridParameter), context_(context) {}

UIDialog* ProgramMenuDialog::createItemDialog(const GridMenuItem& item) {
    // An id of 0 names no screen.
    if (item.screenId != 0) return context_.host.createScreen(item.screenId, item.screenMode);
    return GridMenuDialog::createItemDialog(item);
}

}  // namespace korvel
