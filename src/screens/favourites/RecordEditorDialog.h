// The base of the editors of a favourite, a category and an itinerary: the
// list of field rows the editor builds on each layout, Cancel on the left
// soft key and Done (the save) on the right, the text entry of a field and
// the note that refuses a save.
#pragma once

#include "screens/favourites/FavouritesHost.h"
#include "ui/dialogs/BaseListDialog.h"

#include <string>
#include <vector>

namespace korvel {

// An editor keeps its rows as members: its destructor takes them off the
// list before they go.
class RecordEditorDialog : public BaseListDialog {
public:
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void handleCommand(int code) override;
    // The result of a field's text entry or chooser (null for none).
    virtual void onFieldEdited(const std::string* text) = 0;

    const std::string& title() const { return title_; }

protected:
    explicit RecordEditorDialog(const FavouritesContext& context);

    // Fills the rows from the record and shows them (showRows).
    virtual void buildRows() = 0;
    // The text id of the header's title.
    virtual int titleText() const = 0;
    // Stores the record, or refuses with a note and stays open.
    virtual void save() = 0;

    void showRows(std::vector<ListItem*>& rows);
    // Opens the text entry of a field with its value; the text comes back
    // to onFieldEdited while this editor is still on the stack.
    void editText(const std::string& prompt, int maxLength, int mode, const std::string& value, int kind);
    // Lays the dialog now on top out again, after an edit or a save changed
    // what it shows.
    void refreshTop();
    // A note with an OK button that leaves the editor as it is.
    void refuse(int textId);

    FavouritesHost& host_;
    DialogStack& stack_;
    std::string title_;
};

}  // namespace korvel
