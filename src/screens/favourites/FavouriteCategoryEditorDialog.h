// Creates a favourite category or edits one: its name (not for the default
// categories Personal, Friends and Work), whether its favourites show on
// the map, the smallest and largest scale level at which they show (the
// two togglers never cross), and its icon. The right soft key stores it.
#pragma once

#include "favourites/CategoryRecord.h"
#include "favourites/GroupRecord.h"
#include "screens/favourites/RecordEditorDialog.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/EditableRowItem.h"
#include "ui/rows/TogglerRowItem.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class FavouriteCategoryEditorDialog : public RecordEditorDialog {
public:
    static constexpr int kDialogId = 22;
    static constexpr const char* kNameKey = "categoryName";
    static constexpr const char* kIconKey = "iconName";
    enum RowIndex : int { kNameRow, kVisibilityRow, kMinimumRow, kMaximumRow, kIconRow };

    // Edits a copy of the category.
    FavouriteCategoryEditorDialog(const FavouritesContext& context, const CategoryRecord& category,
                                  bool redrawMapOnSave);
    // A new category of the group "user".
    FavouriteCategoryEditorDialog(const FavouritesContext& context, bool redrawMapOnSave);
    ~FavouriteCategoryEditorDialog() override;

    const char* getClassName() const override { return "FavouriteCategoryEditorDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void handleCommand(int code) override;
    // The result of the name's edit dialog and of the icon's chooser.
    void onFieldEdited(const std::string* text) override;

    const CategoryRecord& category() const { return category_; }
    bool isNew() const { return isNew_; }
    const TogglerRowItem& minimumRow() const { return minimum_; }
    const TogglerRowItem& maximumRow() const { return maximum_; }
    TogglerRowItem& toggler(int row);
    // Whether the name may be changed: new categories and those from id 4 on.
    bool nameEditable() const;

private:
    void buildOptions();
    void buildRows() override;
    int titleText() const override;
    void boundScales();
    void enableScales();
    void commitTogglers();
    void editName();
    void chooseIcon();
    void save() override;
    int selectedRow() const;

    CategoryRecord category_;
    std::unique_ptr<GroupRecord> group_;
    bool isNew_;
    bool redrawMapOnSave_;
    std::string editedField_;
    std::vector<TogglerOption> visibilityOptions_;
    std::vector<TogglerOption> scaleOptions_;
    std::vector<TogglerOption*> visibilityPointers_;
    std::vector<TogglerOption*> scalePointers_;
    EditableRowItem nameRow_;
    TogglerRowItem visibility_;
    TogglerRowItem minimum_;
    TogglerRowItem maximum_;
    ButtonRowItem iconRow_;
    std::vector<ListItem*> rows_;
    bool rowsBuilt_ = false;
};

}  // namespace korvel
