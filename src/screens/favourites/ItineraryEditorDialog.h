// Names an itinerary, describes it and gives it an icon (a named icon or an
// image file of the data folder), then stores it with the waypoints of the
// itinerary list it was opened from.
#pragma once

#include "favourites/CategoryRecord.h"
#include "screens/favourites/RecordEditorDialog.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/EditableRowItem.h"

#include <string>
#include <vector>

namespace korvel {

class ItineraryListDialog;

class ItineraryEditorDialog : public RecordEditorDialog {
public:
    static constexpr int kDialogId = 36;
    static constexpr const char* kNameKey = "itineraryName";
    static constexpr const char* kDescriptionKey = "itineraryDescription";
    static constexpr const char* kIconKey = "iconName";
    enum RowIndex : int { kNameRow, kDescriptionRow, kIconRow };

    // list: the itinerary list whose waypoints are stored with it (not owned; may be null).
    ItineraryEditorDialog(const FavouritesContext& context, int mode, const CategoryRecord& category,
                          ItineraryListDialog* list);
    ~ItineraryEditorDialog() override;

    const char* getClassName() const override { return "ItineraryEditorDialog"; }
    int getDialogId() const override { return kDialogId; }
    void handleCommand(int code) override;
    void onFieldEdited(const std::string* text) override;

    const CategoryRecord& category() const { return category_; }
    void selectRow(int index) { listPane.container().setSelectedItem(index); }

private:
    void buildRows() override;
    int titleText() const override;
    void editField(const char* key, const std::string& value);
    void chooseIcon();
    void save() override;

    int mode_;
    CategoryRecord category_;
    ItineraryListDialog* list_;
    std::string editedField_;
    EditableRowItem nameRow_;
    EditableRowItem descriptionRow_;
    ButtonRowItem iconRow_;
    std::vector<ListItem*> rows_;
};

}  // namespace korvel
