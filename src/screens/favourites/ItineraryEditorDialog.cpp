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
#include "ui/dialogs/BaseEditDialog.h"
#include "ui/panes/OptionPane.h"
#include "ui/text/EditField.h"

namespace korvel {

namespace {
constexpr int kMaxLength = 256;
constexpr int kOkOnly = 1;
constexpr const char* kDefaultIcon = "my_itinerary";
}  // namespace

ItineraryEditorDialog::ItineraryEditorDialog(const FavouritesContext& context, int mode, const CategoryRecord& category,
                                             ItineraryListDialog* list)
    : host_(context.host), stack_(context.stack), mode_(mode), category_(category), list_(list) {}

ItineraryEditorDialog::~ItineraryEditorDialog() {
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
    showIconRow(iconRow_, category_.icon, store != nullptr ? store->setup().dataFolder : "", kDefaultIcon, name);
    rows_ = {&nameRow_, &descriptionRow_, &iconRow_};
    listPane.container().setItems(&rows_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void ItineraryEditorDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    listPane.container().setItems(nullptr, 0);
    buildRows();
    BaseListDialog::layout(rect, canvas);
}

void ItineraryEditorDialog::onShow() {
    BaseListDialog::onShow();
    title_ = screenText(kTextItinerary);
    headerBar.setTitle(title_.c_str());
    const bool landscape = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    bottomBar.setLeftCaption(screenText(landscape ? kTextCancelWide : kTextCancelNarrow).c_str());
    bottomBar.setRightCaption(screenText(kTextDone).c_str());
}

void ItineraryEditorDialog::handleCommand(int code) {
    const int row = listPane.container().selectedItem();
    switch (code) {
        case ENKey_Enter:
            if (row == kNameRow) editText(kNameKey, category_.title());
            if (row == kDescriptionRow) editText(kDescriptionKey, category_.description);
            if (row == kIconRow) chooseIcon();
            return;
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

void ItineraryEditorDialog::editText(const char* key, const std::string& value) {
    editedField_ = key;
    auto result = [this](UIDialog* /*top*/, std::string text, DialogStack& s) {
        if (s.isOnStack(this)) onFieldEdited(&text);
    };
    const std::string prompt = screenText(kTextItineraryNamePrompt);
    stack_.show(new BaseEditDialog(result, prompt.c_str(), kMaxLength, inputMode, value.c_str(), kEditName, -1));
}

void ItineraryEditorDialog::chooseIcon() {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    editedField_ = kIconKey;
    FileChooserDialog::showIconChooser({host_, stack_}, *this, store->setup().dataFolder,
                                       [this](const std::string& path) { onFieldEdited(&path); });
}

void ItineraryEditorDialog::onFieldEdited(const std::string* text) {
    const std::string value = text != nullptr ? *text : std::string();
    if (editedField_ == kNameKey) {
        category_.name = value;
        category_.resourceID = 0;
    } else if (editedField_ == kDescriptionKey) {
        category_.description = value;
    } else if (editedField_ == kIconKey) {
        category_.icon = value;
    }
    editedField_.clear();
    if (stack_.top() != nullptr) stack_.prepareTop(stack_.top());
}

void ItineraryEditorDialog::save() {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    if (category_.title().empty()) {
        stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextItineraryNoName).c_str(), nullptr));
        return;
    }
    int32_t existing = 0;
    if (store->findCategoryByName(category_.title(), category_.groupId, existing) && existing != category_.categoryId) {
        stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextItineraryNameTaken).c_str(), nullptr));
        return;
    }
    if (!store->saveCategory(category_, category_.categoryId == 0, true)) {
        // The editor stays open with what the user gave.
        stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextNotStored).c_str(), nullptr));
        return;
    }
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
