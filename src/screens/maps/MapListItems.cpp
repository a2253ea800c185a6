#include "screens/maps/MapListItems.h"

#include "screens/maps/UICountryRow.h"
#include "screens/maps/UIMapListRow.h"

namespace korvel {

UIRow* MapListItem::createRow() {
    return new UIMapListRow(this);
}

UIRow* CountryItem::createRow() {
    return new UICountryRow(this);
}

}  // namespace korvel
