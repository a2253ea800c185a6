/*
 * Edits a working copy of a category through five list rows and writes it to the store only on
 * saving. The copy, category_, holds the truth between rebuilds: buildRows fills the rows from it,
 * and commitTogglers brings the togglers' positions back into it. Every step that leads to a
 * rebuild therefore commits first, or the user's latest choices would be lost. Name and icon are
 * edited in other dialogs that answer through onFieldEdited, with editedField_ telling which one
 * was asked for. Saving checks the name, commits, stores, and closes the editor only if the store
 * accepted the category.
 */
#include "screens/favourites/FavouriteCategoryEditorDialog.h"

#include "favourites/FavouriteTexts.h"
#include "favourites/FavouritesDB.h"
#include "favourites/ScaleLevels.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FileChooserDialog.h"
#include "screens/favourites/IconFile.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/text/EditField.h"

namespace korvel {

namespace {

constexpr int kMaxNameLength = 256;
constexpr const char* kShown = "true";
constexpr const char* kHidden = "false";

bool isDefaultCategory(int32_t id) {
    return id >= FavouritesDB::kPersonal && id <= FavouritesDB::kWork;
}

}  // namespace

FavouriteCategoryEditorDialog::FavouriteCategoryEditorDialog(const FavouritesContext& context,
                                                             const CategoryRecord& category, bool redrawMapOnSave)
    : RecordEditorDialog(context), category_(category), isNew_(false), redrawMapOnSave_(redrawMapOnSave) {
    category_.name = category.title();
    if (FavouritesDB* store = host_.store(); store != nullptr) {
        group_ = store->getGroup(category_.groupId);
    }
    buildOptions();
}

// A new category starts with the icon of its group. Without a store, or when the group is not
// found, the icon keeps the record's default.
FavouriteCategoryEditorDialog::FavouriteCategoryEditorDialog(const FavouritesContext& context, bool redrawMapOnSave)
    : RecordEditorDialog(context), isNew_(true), redrawMapOnSave_(redrawMapOnSave) {
    if (FavouritesDB* store = host_.store(); store != nullptr) {
        category_.groupId = store->groupIdByName("user");
        group_ = store->getGroup(category_.groupId);
        if (group_ != nullptr) category_.icon = group_->groupIcon;
    }
    buildOptions();
}

FavouriteCategoryEditorDialog::~FavouriteCategoryEditorDialog() {
    // The list holds pointers to rows that are members of this class. They are destroyed before
    // the base class's list pane, so the list has to let go of them first.
    listPane.container().setItems(nullptr, 0);
}

void FavouriteCategoryEditorDialog::buildOptions() {
    // The order matters: index 0 is "yes", and both commitTogglers and enableScales test for that
    // index.
    visibilityOptions_ = {{screenText(kTextYes), kShown}, {screenText(kTextNo), kHidden}};
    const bool metric = host_.distanceUnits() != "mph";
    scaleOptions_.clear();
    for (int level = 0; level < kScaleLevelCount; ++level) {
        // Options are added in the order of their levels, so a toggler's index is the scale level
        // itself and can be stored unchanged.
        scaleOptions_.push_back({scaleLevelLabel(level, metric), std::to_string(level)});
    }
    visibilityPointers_.clear();
    // Addresses are taken only after the option vectors are complete, because a growing vector may
    // move its elements and leave the pointers dangling.
    for (TogglerOption& option : visibilityOptions_) visibilityPointers_.push_back(&option);
    scalePointers_.clear();
    for (TogglerOption& option : scaleOptions_) scalePointers_.push_back(&option);
    // Setting the options resets the bounds: keep the ones the indices give.
    const bool keep = rowsBuilt_;
    // The order is commit, set the options, rebuild: the indices are saved before the options are
    // replaced, and buildRows then selects them again and restores the bounds. During construction
    // there are no rows yet, so both steps are skipped.
    if (keep) commitTogglers();
    visibility_.setOptions(&visibilityPointers_);
    minimum_.setOptions(&scalePointers_);
    maximum_.setOptions(&scalePointers_);
    if (keep) buildRows();
}

TogglerRowItem& FavouriteCategoryEditorDialog::toggler(int row) {
    switch (row) {
        case kVisibilityRow:
            return visibility_;
        case kMinimumRow:
            return minimum_;
        default:
            return maximum_;
    }
}

bool FavouriteCategoryEditorDialog::nameEditable() const {
    return isNew_ || category_.categoryId >= 4;
}

void FavouriteCategoryEditorDialog::buildRows() {
    nameRow_.value = category_.title();
    nameRow_.label = screenText(kTextName);
    nameRow_.locked = nameEditable() ? 0 : 1;
    nameRow_.fieldId = kTextName;

    visibility_.title = screenText(kTextShowOnMap);
    visibility_.firstSelectionPending = 1;
    visibility_.selectByName(category_.visible ? kShown : kHidden);
    minimum_.title = screenText(kTextMinimumScale);
    minimum_.firstSelectionPending = 1;
    minimum_.selectIndex(category_.minScale);
    maximum_.title = screenText(kTextMaximumScale);
    maximum_.firstSelectionPending = 1;
    maximum_.selectIndex(category_.maxScale);
    // The bounds depend on both current indices, so this has to wait until both togglers have
    // their selection.
    boundScales();
    enableScales();

    FavouritesDB* store = host_.store();
    // A named icon shows its name; the default categories show their own
    // names under their icons instead.
    std::string named = category_.icon;
    if (store != nullptr && !category_.icon.empty()) {
        for (const char* name : {"Personal", "Friends", "Work"}) {
            // An id of 0 never counts as a match, so a name that has no category cannot be taken
            // for the edited one. If the matching category has no stored name, the icon's name
            // stays.
            const int32_t id = store->categoryIdByName(name, category_.groupId);
            if (id != 0 && id == category_.categoryId) named = store->categoryName(id).value_or(named);
        }
    }
    showIconRow(iconRow_, category_.icon, store != nullptr ? store->setup().dataFolder : "", "default", named);
    // The order must match RowIndex, because handleCommand compares the selected position with
    // those constants.
    rows_ = {&nameRow_, &visibility_, &minimum_, &maximum_, &iconRow_};
    showRows(rows_);
    rowsBuilt_ = true;
}

void FavouriteCategoryEditorDialog::boundScales() {
    // The two levels never meet: the smallest stays below the largest.
    minimum_.lastIndex = std::max(0, maximum_.currentIndex - 1);
    maximum_.firstIndex = std::min(kScaleLevelCount - 1, minimum_.currentIndex + 1);
}

void FavouriteCategoryEditorDialog::enableScales() {
    // The scale levels only matter for a category shown on the map, so both togglers are disabled
    // while it is hidden. Their indices stay and are still stored.
    const uint8_t on = visibility_.currentIndex == 0 ? 1 : 0;
    minimum_.enabled = on;
    maximum_.enabled = on;
}

void FavouriteCategoryEditorDialog::commitTogglers() {
    category_.minScale = minimum_.currentIndex;
    category_.maxScale = maximum_.currentIndex;
    category_.visible = visibility_.currentIndex == 0;
}

void FavouriteCategoryEditorDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // The user's toggler choices survive the rebuild.
    if (rowsBuilt_) commitTogglers();
    RecordEditorDialog::layout(rect, canvas);
}

int FavouriteCategoryEditorDialog::titleText() const {
    return isNew_ ? kTextNewCategory : kTextEditCategory;
}

void FavouriteCategoryEditorDialog::onShow() {
    RecordEditorDialog::onShow();
    // A change of the distance units shows at once.
    buildOptions();
    // Before the first layout the bounds are empty and there is nothing to measure a scroll bar
    // against.
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

int FavouriteCategoryEditorDialog::selectedRow() const {
    const int index = const_cast<FavouriteCategoryEditorDialog*>(this)->listPane.container().selectedItem();
    // No selection, or a position outside the rows, becomes -1, which matches no RowIndex.
    return index >= 0 && index < int(rows_.size()) ? index : -1;
}

void FavouriteCategoryEditorDialog::handleCommand(int code) {
    const int row = selectedRow();
    switch (code) {
        case ENKey_Enter:
            // Enter opens a dialog for the icon and the name, while on a toggler it only brings
            // the dependent rows in line with its current index. A name that may not be changed
            // falls through to the base class.
            if (row == kIconRow) {
                chooseIcon();
                return;
            }
            if (row == kNameRow && nameEditable()) {
                editName();
                return;
            }
            if (row == kVisibilityRow) {
                enableScales();
                listPane.container().invalidate();
                return;
            }
            if (row == kMinimumRow || row == kMaximumRow) {
                boundScales();
                return;
            }
            RecordEditorDialog::handleCommand(code);
            return;
        case ENKey_Left:
        case ENKey_Right:
            if (row == kVisibilityRow) {
                enableScales();
                listPane.container().invalidate();
            } else if (row == kMinimumRow || row == kMaximumRow) {
                boundScales();
            }
            // The left and right keys end here on every row and are not passed to the base class.
            return;
        default:
            RecordEditorDialog::handleCommand(code);
            return;
    }
}

void FavouriteCategoryEditorDialog::editName() {
    // The result leads to a refresh that may rebuild the rows, so the toggler positions go into
    // the copy before the dialog opens. The key must also be set by then, since onFieldEdited goes
    // by it.
    commitTogglers();
    editedField_ = kNameKey;
    // The edit screen puts its own "Edit" before the caption.
    editText(screenText(kTextCategoryNamePrompt), kMaxNameLength, inputMode, category_.title(), kEditName);
}

void FavouriteCategoryEditorDialog::chooseIcon() {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    commitTogglers();
    editedField_ = kIconKey;
    // The chosen path takes the same way back as an edited text, so the icon needs no handling of
    // its own.
    FileChooserDialog::showIconChooser({host_, stack_}, *this, store->setup().dataFolder,
                                       [this](const std::string& path) { onFieldEdited(&path); });
}

void FavouriteCategoryEditorDialog::onFieldEdited(const std::string* text) {
    // A null text counts as an empty one and clears the field. The key is reset afterwards, so a
    // further result without a new request changes nothing.
    if (editedField_ == kNameKey) {
        category_.name = text != nullptr ? *text : std::string();
    } else if (editedField_ == kIconKey) {
        category_.icon = text != nullptr ? *text : std::string();
    }
    editedField_.clear();
    refreshTop();
}

void FavouriteCategoryEditorDialog::save() {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    if (nameEditable()) {
        if (category_.title().empty()) {
            refuse(kTextNoName);
            return;
        }
        int32_t existing = 0;
        const bool found = store->findCategoryByName(category_.title(), category_.groupId, existing);
        // Finding the category under its own name is no conflict: category 7 may keep a name found
        // at 7, but not one found at 9. A hit on a default category is refused in any case. The
        // search covers only the category's own group, so another group may use the same name.
        if (found && (isDefaultCategory(existing) || existing != category_.categoryId)) {
            refuse(kTextCategoryExists);
            return;
        }
    }
    // saveCategory receives only the copy, so positions not committed by now would not be stored.
    commitTogglers();
    if (!store->saveCategory(category_, isNew_, true)) {
        // The editor stays open with what the user gave.
        refuse(kTextNotStored);
        return;
    }
    if (redrawMapOnSave_) host_.redrawMap();
    stack_.close(this, false);
    refreshTop();
}

}  // namespace korvel
