/*
 * Makes the row widget that displays a list item; the caller owns the row.
 */
#include "ui/items/MapListItems.h"

#include "ui/rows/UICountryRow.h"
#include "ui/rows/UIMapListRow.h"

namespace korvel {

UIRow* MapListItem::createRow() {
    return new UIMapListRow(this);
}

UIRow* CountryItem::createRow() {
    return new UICountryRow(this);
}

}  // namespace korvel
