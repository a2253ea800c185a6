// Edits one favourite before it is stored: name, category, address, phone,
// web page, fax, e-mail and description, one row each. A row opens a text
// entry (the category row the categories dialog). The right soft key
// stores the favourite; a new one gets a free "_N" name in its category.
#pragma once

#include "favourites/FavouriteRecord.h"
#include "screens/favourites/RecordEditorDialog.h"
#include "ui/rows/EditableRowItem.h"

#include <array>
#include <string>
#include <vector>

namespace korvel {

class FavouriteEditorDialog : public RecordEditorDialog {
public:
    static constexpr int kDialogId = 24;
    static constexpr size_t kFieldCount = 8;

    // An owned record without a favourite id is a new favourite.
    FavouriteEditorDialog(const FavouritesContext& context, FavouriteRecord* record, bool ownsRecord);
    ~FavouriteEditorDialog() override;

    const char* getClassName() const override { return "FavouriteEditorDialog"; }
    int getDialogId() const override { return kDialogId; }
    void handleCommand(int code) override;
    // The result of a field's edit dialog and of the categories dialog.
    void onFieldEdited(const std::string* text) override;

    const FavouriteRecord* record() const { return record_; }
    const std::string& categoryName() const { return categoryName_; }
    const EditableRowItem& row(size_t i) const { return rows_[i]; }
    // Starts editing the field of a row (its caption text id).
    void editField(int fieldId);

private:
    void refreshCategoryName();
    void buildRows() override;
    int titleText() const override;
    std::string fieldValue(int fieldId) const;
    void save() override;
    void storeRecord();

    FavouriteRecord* record_;
    bool ownsRecord_;
    int editedField_ = 0;
    std::string categoryName_;
    std::array<EditableRowItem, kFieldCount> rows_;
    std::vector<ListItem*> rowPointers_;
};

}  // namespace korvel
