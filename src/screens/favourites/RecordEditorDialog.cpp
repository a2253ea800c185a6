/*
 * Runs the part common to the record editors: each layout has the subclass rebuild its rows, the
 * soft keys cancel or save, and a text entry opened over the editor returns its result to
 * onFieldEdited.
 */
#include "screens/favourites/RecordEditorDialog.h"

#include "screens/favourites/FavouriteScreenTexts.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseEditDialog.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

namespace {
constexpr int kOkOnly = 1;
}  // namespace

RecordEditorDialog::RecordEditorDialog(const FavouritesContext& context) : host_(context.host), stack_(context.stack) {}

// The rows are rebuilt on each layout, so that they show the record's
// values after an edit.
void RecordEditorDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // The list lets go of the old row pointers first, as buildRows may replace the rows they point
    // to.
    listPane.container().setItems(nullptr, 0);
    buildRows();
    BaseListDialog::layout(rect, canvas);
}

void RecordEditorDialog::onShow() {
    BaseListDialog::onShow();
    title_ = screenText(titleText());
    headerBar.setTitle(title_.c_str());
    // A square screen counts as upright and gets the narrow caption.
    const bool landscape = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    bottomBar.setLeftCaption(screenText(landscape ? kTextCancelWide : kTextCancelNarrow).c_str());
    bottomBar.setRightCaption(screenText(kTextDone).c_str());
}

void RecordEditorDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Soft1:
            stack_.close(this, false);
            return;
        case ENKey_Soft2:
            save();
            return;
        default:
            BaseListDialog::handleCommand(code);
            return;
    }
}

void RecordEditorDialog::showRows(std::vector<ListItem*>& rows) {
    listPane.container().setItems(&rows, 0);
    // Before the first layout the bounds are empty and there is nothing to measure a scroll bar
    // against.
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void RecordEditorDialog::editText(const std::string& prompt, int maxLength, int mode, const std::string& value,
                                  int kind) {
    auto result = [this](UIDialog* /*top*/, std::string text, DialogStack& s) {
        // The entry can outlive the editor, so the captured pointer is only looked up on the stack
        // before it is used.
        if (s.isOnStack(this)) onFieldEdited(&text);
    };
    stack_.show(new BaseEditDialog(result, prompt.c_str(), maxLength, mode, value.c_str(), kind, -1));
}

void RecordEditorDialog::refreshTop() {
    if (stack_.top() != nullptr) stack_.prepareTop(stack_.top());
}

void RecordEditorDialog::refuse(int textId) {
    stack_.show(new OptionPane(stack_, kOkOnly, screenText(textId).c_str(), nullptr));
}

}  // namespace korvel
