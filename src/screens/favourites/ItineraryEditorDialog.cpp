/*
 * Edits a private copy of a category record and writes it to the store only in save(). Enter on a
 * row starts a text edit or the icon chooser, and editedField_ remembers which field is open. Both
 * ways end in onFieldEdited(), which puts the result into that field and refreshes the dialog.
 * save() checks the name, stores the category, then the waypoints of the list the editor came
 * from, and at last closes the right dialogs for the mode.
 */
#include "screens/favourites/ItineraryEditorDialog.h"

#include "core/text/SafeFormat.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FileChooserDialog.h"
#include "screens/favourites/IconFile.h"
#include "screens/favourites/ItineraryListDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/text/EditField.h"

namespace korvel {

namespace {
constexpr int kMaxLength = 256;
constexpr const char* kDefaultIcon = "my_itinerary";
}  // namespace

ItineraryEditorDialog::ItineraryEditorDialog(const FavouritesContext& context, int mode, const CategoryRecord& category,
                                             ItineraryListDialog* list)
    : RecordEditorDialog(context), mode_(mode), category_(category), list_(list) {}

ItineraryEditorDialog::~ItineraryEditorDialog() {
    // The rows are members of this class and are destroyed before the base's list pane, so the
    // list has to let go of them first.
    listPane.container().setItems(nullptr, 0);
}

void ItineraryEditorDialog::buildRows() {
    const std::string name = category_.title();
    nameRow_.value = name;
    nameRow_.label =
        name.empty() ? safeFormat("%s %s", {screenText(kTextAdd), screenText(kTextName)}) : screenText(kTextName);
    descriptionRow_.value = category_.description;
    descriptionRow_.label = category_.description.empty()
                                ? safeFormat("%s %s", {screenText(kTextAdd), screenText(kTextDescription)})
                                : screenText(kTextDescription);
    FavouritesDB* store = host_.store();
    showIconRow(iconRow_, category_.icon, store != nullptr ? store->setup().dataFolder : "", kDefaultIcon,
                category_.icon);
    rows_ = {&nameRow_, &descriptionRow_, &iconRow_};
    showRows(rows_);
}

int ItineraryEditorDialog::titleText() const {
    return kTextItinerary;
}

void ItineraryEditorDialog::handleCommand(int code) {
    const int row = listPane.container().selectedItem();
    switch (code) {
        case ENKey_Enter:
            if (row == kNameRow) editField(kNameKey, category_.title());
            if (row == kDescriptionRow) editField(kDescriptionKey, category_.description);
            if (row == kIconRow) chooseIcon();
            return;
        default:
            RecordEditorDialog::handleCommand(code);
            return;
    }
}

void ItineraryEditorDialog::editField(const char* key, const std::string& value) {
    editedField_ = key;
    editText(screenText(kTextItineraryNamePrompt), kMaxLength, inputMode, value, kEditName);
}

void ItineraryEditorDialog::chooseIcon() {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    // Set before the chooser opens, because its callback goes through onFieldEdited(), which finds
    // the target field by this key.
    editedField_ = kIconKey;
    FileChooserDialog::showIconChooser({host_, stack_}, *this, store->setup().dataFolder,
                                       [this](const std::string& path) { onFieldEdited(&path); });
}

void ItineraryEditorDialog::onFieldEdited(const std::string* text) {
    const std::string value = text != nullptr ? *text : std::string();
    if (editedField_ == kNameKey) {
        category_.name = value;
        // A typed name replaces the resource ID as well, so the two are reset together.
        category_.resourceID = 0;
    } else if (editedField_ == kDescriptionKey) {
        category_.description = value;
    } else if (editedField_ == kIconKey) {
        category_.icon = value;
    }
    editedField_.clear();
    refreshTop();
}

void ItineraryEditorDialog::save() {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    if (category_.title().empty()) {
        refuse(kTextItineraryNoName);
        return;
    }
    int32_t existing = 0;
    // Finding the category's own record is no clash: category 7 may keep its name, but not take
    // the one category 9 has in the same group.
    if (store->findCategoryByName(category_.title(), category_.groupId, existing) && existing != category_.categoryId) {
        refuse(kTextItineraryNameTaken);
        return;
    }
    if (!store->saveCategory(category_, category_.categoryId == 0, true)) {
        // The editor stays open with what the user gave.
        refuse(kTextNotStored);
        return;
    }
    // list_ is not owned, so it is used only while the stack still holds it. The waypoints follow
    // the category because each of their records carries its categoryId.
    if (list_ != nullptr && stack_.isOnStack(list_)) {
        ItineraryListDialog::storeWaypoints(host_, category_, list_->waypoints(), list_->removed());
    }
    if (mode_ == ItineraryListDialog::kModeFromMap) {
        stack_.closeToRoot();
        host_.redrawMap();
    } else if (UIDialog* categories = stack_.findByName("FavouritesCategoriesDialog"); categories != nullptr) {
        stack_.popTo(categories);
    } else {
        stack_.close(this, false);
    }
}

}  // namespace korvel
