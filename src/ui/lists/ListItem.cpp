/*
 * Fills in the generic row's item. Its colours are read from the scheme once, at construction, so
 * existing items keep them when the scheme changes.
 */
#include "ui/lists/ListItem.h"

#include "ui/theme/UIScheme.h"

namespace korvel {

RowItem::RowItem()
    : textColour(UIScheme::current().GenericRowTextColor),
      backgroundColour(UIScheme::current().GenericRowBackgroundColor) {}

void RowItem::setIcon(const char* name, const char* folder, ZbiArchive* archive) {
    iconName = name != nullptr ? name : "";
    iconFolder = folder != nullptr ? folder : "";
    if (archive != nullptr) iconArchive = archive;
}

void RowItem::setSecondaryIcon(const char* name) {
    secondaryIconName = name != nullptr ? name : "";
    // Set a folder after this call, since it is cleared here.
    secondaryIconFolder.clear();
}

}  // namespace korvel
