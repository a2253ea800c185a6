#include "ui/lists/ListItem.h"

#include "ui/lists/GenericRowRenderer.h"
#include "ui/lists/UITextRow.h"
#include "ui/lists/UIVoiceRow.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

RowItem::RowItem()
    : textColour(UIScheme::current().GenericRowTextColor),
      backgroundColour(UIScheme::current().GenericRowBackgroundColor) {}

UIRow* RowItem::createRow() {
    return new GenericRowRenderer(this);
}

void RowItem::setIcon(const char* name, const char* folder, ZbiArchive* archive) {
    iconName = name != nullptr ? name : "";
    iconFolder = folder != nullptr ? folder : "";
    if (archive != nullptr) iconArchive = archive;
}

void RowItem::setSecondaryIcon(const char* name) {
    secondaryIconName = name != nullptr ? name : "";
    secondaryIconFolder.clear();
}

UIRow* TextRowItem::createRow() {
    return new UITextRow(this);
}

UIRow* VoiceRowItem::createRow() {
    return new UIVoiceRow(this);
}

}  // namespace korvel
