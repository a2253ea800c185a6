/*
 * Shows the fields of a favourite as list rows, opens the fitting dialog for the chosen one, and
 * stores the record under a name that is free in its category. Unlike an editor with a working
 * copy, it writes each result straight into the record it was given, before anything is saved.
 * editField notes the field in editedField_, and onFieldEdited uses that note to put the answer in
 * its place and refreshes the screen. save settles the name first, and storeRecord closes the
 * editor only once the store has taken the record.
 */
#include "screens/favourites/FavouriteEditorDialog.h"

#include "core/text/SafeFormat.h"
#include "favourites/FavouriteTexts.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FavouritesHost.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/text/EditField.h"

#include <charconv>

namespace korvel {

namespace {

constexpr int kMaxFieldLength = 256;
constexpr int kPhoneInput = 3;
constexpr int kAddressKind = 2;
// This order is the order of the rows. buildRows and handleCommand use the same index for both, so
// a field moved here moves on the screen as well.
constexpr std::array<int, FavouriteEditorDialog::kFieldCount> kFields = {
    kTextName, kTextCategory, kTextAddress, kTextPhone, kTextWebPage, kTextFax, kTextEmail, kTextDescription,
};

}  // namespace

// With ownsRecord the dialog deletes the record in its destructor. Otherwise the record stays with
// the caller, who must keep it alive as long as the dialog and sees every edit at once, even if
// the user never saves.
FavouriteEditorDialog::FavouriteEditorDialog(const FavouritesContext& context, FavouriteRecord* record, bool ownsRecord)
    : RecordEditorDialog(context), record_(record), ownsRecord_(ownsRecord) {}

FavouriteEditorDialog::~FavouriteEditorDialog() {
    // The list is emptied first, because its row pointers lead to members that are destroyed
    // before the base class's list pane.
    listPane.container().setItems(nullptr, 0);
    if (ownsRecord_) delete record_;
}

void FavouriteEditorDialog::refreshCategoryName() {
    FavouritesDB* store = host_.store();
    if (store == nullptr || record_ == nullptr) return;
    // A category with a text resource shows that text, any other its stored name. If neither is
    // found, the name shown so far remains. The call is qualified because this class's own
    // titleText would hide the free function.
    if (const int32_t resource = store->categoryResourceId(record_->categoryId); resource != 0) {
        categoryName_ = korvel::titleText(resource);
    } else if (std::optional<std::string> name = store->categoryName(record_->categoryId); name) {
        categoryName_ = *name;
    }
}

std::string FavouriteEditorDialog::fieldValue(int fieldId) const {
    // The record must not be null here; buildRows and editField check that before they call. Any
    // id without a case of its own gives the description.
    switch (fieldId) {
        case kTextName:
            return record_->name;
        case kTextCategory:
            return categoryName_;
        case kTextAddress:
            return record_->address;
        case kTextPhone:
            return record_->phone;
        case kTextWebPage:
            return record_->webpage;
        case kTextFax:
            return record_->fax;
        case kTextEmail:
            return record_->email;
        default:
            return record_->description;
    }
}

void FavouriteEditorDialog::buildRows() {
    rowPointers_.clear();
    // Without a record the pointer list stays empty, and the range check in handleCommand then
    // lets no row be edited.
    if (record_ == nullptr) return;
    refreshCategoryName();
    for (size_t i = 0; i < kFieldCount; ++i) {
        EditableRowItem& row = rows_[i];
        const int field = kFields[i];
        const std::string value = fieldValue(field);
        const std::string caption = screenText(field);
        // An empty field invites adding it; the name and category invite
        // editing once they are set.
        const bool named = field == kTextName || field == kTextCategory;
        // An empty phone number puts the word for adding before its caption, a filled one shows
        // the caption alone. A filled name or category puts the word for editing there instead.
        if (value.empty()) {
            row.label = safeFormat("%s %s", {screenText(kTextAdd), caption});
        } else {
            row.label = named ? safeFormat("%s %s", {screenText(kTextEdit), caption}) : caption;
        }
        row.value = value;
        row.prompt = caption;
        row.fieldId = field;
        rowPointers_.push_back(&row);
    }
    showRows(rowPointers_);
}

int FavouriteEditorDialog::titleText() const {
    // An id of 0 marks a favourite that is not stored yet; save relies on the same rule.
    const bool isNew = record_ == nullptr || record_->favouriteId == 0;
    return isNew ? kTextNewFavourite : kTextEditFavourite;
}

void FavouriteEditorDialog::handleCommand(int code) {
    if (code == ENKey_Enter) {
        const int index = listPane.container().selectedItem();
        // Enter goes no further than this, even when no valid row is selected.
        if (index >= 0 && size_t(index) < rowPointers_.size()) editField(kFields[size_t(index)]);
        return;
    }
    RecordEditorDialog::handleCommand(code);
}

void FavouriteEditorDialog::editField(int fieldId) {
    if (record_ == nullptr) return;
    // The field has to be noted before either dialog opens, because the answer carries only a text
    // and not where it belongs.
    editedField_ = fieldId;
    if (fieldId == kTextCategory) {
        // The chooser answers with the category's id as text, which onFieldEdited turns back into
        // a number. It is taken only while this editor is still on the stack.
        auto chosen = [this](UIDialog* /*top*/, const std::string& id) {
            if (stack_.isOnStack(this)) onFieldEdited(&id);
        };
        stack_.show(new FavouritesCategoriesDialog({host_, stack_}, FavouritesCategoriesDialog::kModeChoose,
                                                   FavouritesCategoriesDialog::kUserKind, chosen, record_->categoryId,
                                                   nullptr, nullptr));
        return;
    }
    // Phone and fax numbers get their own input mode, web and mail addresses their own kind of
    // edit screen; the other fields use the defaults.
    const bool phone = fieldId == kTextPhone || fieldId == kTextFax;
    const bool address = fieldId == kTextWebPage || fieldId == kTextEmail;
    // The edit screen puts its own "Edit" before the caption.
    editText(screenText(fieldId), kMaxFieldLength, phone ? kPhoneInput : inputMode, fieldValue(fieldId),
             address ? kAddressKind : kEditName);
}

void FavouriteEditorDialog::onFieldEdited(const std::string* text) {
    const std::string value = text != nullptr ? *text : std::string();
    if (record_ != nullptr) {
        switch (editedField_) {
            case kTextName:
                record_->name = value;
                break;
            case kTextCategory: {
                int32_t id = 0;
                // The text "12" becomes 12. A text that does not start with a number leaves the id
                // at 0, since from_chars writes nothing when it fails.
                std::from_chars(value.data(), value.data() + value.size(), id);
                record_->categoryId = id;
                refreshCategoryName();
                FavouritesDB* store = host_.store();
                // The icon follows the category, so changing the category replaces the favourite's
                // former icon; a category without one leaves it empty.
                record_->iconName = store != nullptr ? store->categoryIcon(id).value_or("") : std::string();
                break;
            }
            case kTextAddress:
                record_->address = value;
                break;
            case kTextPhone:
                record_->phone = value;
                break;
            case kTextFax:
                record_->fax = value;
                break;
            case kTextEmail:
                record_->email = value;
                break;
            case kTextDescription:
                record_->description = value;
                break;
            case kTextWebPage:
                record_->setWebpage(value);
                break;
            default:
                break;
        }
    }
    // With the note back at 0, a result that was not asked for falls into the default case and
    // changes nothing.
    editedField_ = 0;
    refreshTop();
}

void FavouriteEditorDialog::save() {
    FavouritesDB* db = host_.store();
    if (record_ == nullptr || record_->name.empty()) {
        refuse(kTextNoNameGiven);
        return;
    }
    if (db == nullptr) return;
    // A new favourite takes the next free "_N" of its name in the category;
    // names are matched exactly, never as patterns.
    if (record_->favouriteId == 0 && ownsRecord_ && db->nameInUse(record_->categoryId, record_->name)) {
        // The second call also reports the highest number in use: 2 for "Home" makes the new name
        // "Home_3", and 0 makes it "Home_1". The new name goes into the record itself, so it stays
        // there even if storing fails.
        uint32_t highest = 0;
        db->nameInUse(record_->categoryId, record_->name, highest);
        record_->name = record_->name + "_" + std::to_string(highest + 1);
    }
    // This asks again instead of reusing the earlier answer, because the name may just have been
    // changed.
    if (!db->nameInUse(record_->categoryId, record_->name)) {
        storeRecord();
        return;
    }
    if (record_->favouriteId != 0) {
        // A stored favourite occupies its own name, so saving it unchanged would look like a
        // conflict. The stored version settles it: with the same category and name the hit is
        // taken as the favourite itself, and the other fields may be saved.
        std::unique_ptr<FavouriteRecord> stored = db->getFavourite(record_->favouriteId);
        if (stored != nullptr && stored->categoryId == record_->categoryId && stored->name == record_->name) {
            storeRecord();
            return;
        }
    }
    // A stored favourite moved or renamed onto a used name ends here, as does a new record the
    // dialog does not own, which gets no number added.
    refuse(kTextNameTaken);
    host_.redrawMap();
}

void FavouriteEditorDialog::storeRecord() {
    FavouritesDB* db = host_.store();
    if (db == nullptr) return;
    // A store that fails (a full storage) keeps the editor open with the
    // user's text, so that nothing typed is lost.
    if (!db->addFavourite(*record_, 0, true)) {
        refuse(kTextNotStored);
        return;
    }
    stack_.close(this, false);
    refreshTop();
    host_.redrawMap();
}

}  // namespace korvel
