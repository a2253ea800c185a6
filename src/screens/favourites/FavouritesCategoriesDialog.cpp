#include "screens/favourites/FavouritesCategoriesDialog.h"

#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteCategoryEditorDialog.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "screens/favourites/FileChooserDialog.h"
#include "screens/favourites/IconFile.h"
#include "screens/favourites/ItineraryEditorDialog.h"
#include "screens/favourites/ItineraryListDialog.h"
#include "screens/favourites/JobProgressPane.h"
#include "screens/favourites/RunningItinerary.h"
#include "screens/menus/MenuHost.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UiHost.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int kOkOnly = 1;
constexpr int kYesNo = 2;
constexpr size_t kTextBytes = 259;
constexpr int kOwnOrigin = 1;
constexpr int kCommunityOrigin = 2;

int origin(const CategoryRecord& category) {
    return category.categoryServerId != 0 ? kCommunityOrigin : kOwnOrigin;
}

DialogStack* stack() {
    return DialogStack::current();
}

void showOrDrop(UIDialog* dialog) {
    if (dialog == nullptr) return;
    if (DialogStack* s = stack(); s != nullptr) {
        s->show(dialog);
    } else {
        delete dialog;
    }
}

}  // namespace

FavouritesCategoriesDialog::FavouritesCategoriesDialog(int mode, int groupKind, ChosenCallback chosenCallback,
                                                       int32_t categoryToSelect, UIDialog* targetDialog,
                                                       UIDialog* returnDialog)
    : mode_(mode),
      groupKind_(groupKind),
      chosenCallback_(std::move(chosenCallback)),
      categoryToSelect_(categoryToSelect),
      targetDialog_(targetDialog),
      returnDialog_(returnDialog),
      cursorPlace_(favouritesHost().cursorPlace()) {
    if (FavouritesDB* store = favouritesHost().store(); store != nullptr) {
        const std::vector<const char*> names = groupKind_ == kItineraryKind
                                                   ? std::vector<const char*>{"itinerary"}
                                                   : std::vector<const char*>{"user", "community"};
        for (const char* name : names) {
            if (const int32_t id = store->groupIdByName(name); id > 0) groupIds_.push_back(id);
        }
    }
    selectById_ = categoryToSelect_ != 0;
    // The management modes offer the dialog's menu on the bar's middle button.
    dialogStyle =
        mode_ == kModeManage || mode_ == kModeChoose || mode_ == kModeManageShared ? kStyleAdd : kStyleDefault;
    tabMode = kTabModeTabs;
    registerEvent(this);
}

FavouritesCategoriesDialog::~FavouritesCategoriesDialog() {
    unregisterEvent(this);
    listPane.container().setItems(nullptr, 0);
}

FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMode3() {
    return new FavouritesCategoriesDialog(kModeFind, kUserKind, nullptr, 0, nullptr, nullptr);
}
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMode4() {
    return new FavouritesCategoriesDialog(kModeNavigate, kUserKind, nullptr, 0, nullptr, nullptr);
}
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMode9() {
    return new FavouritesCategoriesDialog(kModeItinerary, kUserKind, nullptr, 0, nullptr, nullptr);
}
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMode13() {
    return new FavouritesCategoriesDialog(kModeManageShared, kUserKind, nullptr, 0, nullptr, nullptr);
}
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMode14(UIDialog* targetDialog,
                                                                        UIDialog* returnDialog) {
    return new FavouritesCategoriesDialog(kModeHandOver, kUserKind, nullptr, 0, targetDialog, returnDialog);
}

FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMenu(int menuMode) {
    const int kind = (menuMode & MenuHost::kItinerariesScreen) != 0 ? kItineraryKind : kUserKind;
    const int mode = menuMode & ~MenuHost::kItinerariesScreen;
    // The menus open the itineraries to manage or to navigate, and the
    // user's categories in every mode without a caller's dialogs.
    const bool known = kind == kItineraryKind ? mode == kModeManage || mode == kModeNavigate
                                              : mode == kModeManage || mode == kModeFind || mode == kModeNavigate ||
                                                    mode == kModeItinerary || mode == kModeManageShared;
    return known ? new FavouritesCategoriesDialog(mode, kind, nullptr, 0, nullptr, nullptr) : nullptr;
}

// ---- showing

void FavouritesCategoriesDialog::onShow() {
    BaseListDialog::onShow();
    if (groupKind_ == kItineraryKind) {
        title_ = screenText(kTextItineraries);
    } else if (mode_ == kModeManage || mode_ == kModeManageShared) {
        title_ = screenText(kTextMyFavourites);
    } else if (mode_ == kModeFind || mode_ == kModeNavigate) {
        const int first = mode_ == kModeFind ? kTextFind : kTextNavigateTo;
        title_ = safeFormat("%s : %s", {screenText(first), screenText(kTextFavourites)});
    } else {
        title_ = screenText(kTextFavourites);
    }
    title_ = std::string(utf8Prefix(title_, kTitleBytes - 1));
    headerBar.setTitle(title_.c_str());

    const bool wide = stack() != nullptr && stack()->screenWidth() > kNarrowScreenWidth;
    bottomBar.setLeftCaption(screenText(wide ? kTextBackWide : kTextBackNarrow).c_str());
    switch (mode_) {
        case kModeManage:
        case kModeManageShared:
            rightCaption_ = screenText(kTextOpen);
            break;
        case kModeChoose:
            rightCaption_ = screenText(kTextDone);
            break;
        case kModeNavigate:
            rightCaption_ = screenText(kTextOk);
            break;
        case kModeHandOver:
            rightCaption_ = screenText(kTextCancel);
            break;
        default:
            rightCaption_ = screenText(wide ? kTextMapWide : kTextMapNarrow);
            break;
    }
    bottomBar.setRightCaption(rightCaption_.c_str());
}

void FavouritesCategoriesDialog::reloadTabs() {
    BaseDialog::reloadTabs();
    auto add = [this](const char* key, const char* icon) {
        auto entry = std::make_unique<TabEntry>();
        entry->index = int32_t(tabEntries.size());
        entry->key = key;
        entry->iconName = icon;
        tabEntries.push_back(std::move(entry));
    };
    add("id", "date");
    add("name", "sort_name");
    if (groupKind_ == kUserKind) add("type", "sort_downloads");
    tabBar.selectedIndex = 0;
    tabBar.rebuild();
    tabBar.layoutTabs();
    tabBar.invalidate();
}

std::string FavouritesCategoriesDialog::sortKey() const {
    const int i = tabBar.selectedIndex;
    return i >= 0 && size_t(i) < tabEntries.size() ? tabEntries[size_t(i)]->key : "id";
}

// ---- loading

void FavouritesCategoriesDialog::setUpRequest() {
    request_ = FavouritesSearchRequest{};
    request_.kind = FavouritesSearchRequest::kCategories;
    request_.groupIds = groupIds_;
    request_.itineraries = groupKind_ == kItineraryKind && mode_ == kModeNavigate;
}

void FavouritesCategoriesDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    if (!active) return;
    setUpRequest();
    if (reloadOnActivate_ || firstLoad_ || !searchDone_) {
        reload();
        reloadOnActivate_ = false;
    }
}

void FavouritesCategoriesDialog::reload() {
    {
        std::lock_guard<std::mutex> lock(resultsLock_);
        listPane.container().setItems(nullptr, 0);
        rowPointers_.clear();
        rows_.clear();
        results_.clear();
    }
    firstLoad_ = false;
    if (FavouritesSearch* search = favouritesHost().search(); search != nullptr) {
        search->run(request_, *this);
    }
    // A search that has already ended is shown now rather than at the next tick.
    if (searchDone_) onTick();
}

void FavouritesCategoriesDialog::onSearchStarted() {
    std::lock_guard<std::mutex> lock(resultsLock_);
    searchDone_ = false;
    resultsChanged_ = true;
}

void FavouritesCategoriesDialog::onSearchFinished() {
    std::lock_guard<std::mutex> lock(resultsLock_);
    searchDone_ = true;
    resultsChanged_ = true;
}

bool FavouritesCategoriesDialog::onCategoryResult(int recordKind, std::unique_ptr<CategoryRecord> record) {
    if (record == nullptr || recordKind != kCategoryRecord) return false;
    std::lock_guard<std::mutex> lock(resultsLock_);
    results_.push_back(std::move(record));
    return true;
}

void FavouritesCategoriesDialog::onTick() {
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(resultsLock_);
        changed = resultsChanged_;
        resultsChanged_ = false;
    }
    if (!changed) return;
    ContainerPane& container = listPane.container();
    // While results still stream in, a list the user works in stays put.
    if (!searchDone_ && (container.selectedItem() > 0 || container.scrollOffset() != 0)) return;
    rebuildRows();
    if (searchDone_) afterRebuild();
}

void FavouritesCategoriesDialog::sortResults() {
    const std::string key = sortKey();
    // The current itinerary (read-only, listed first) keeps its place.
    auto first = results_.begin();
    if (groupKind_ == kItineraryKind && first != results_.end() && (*first)->readOnly) ++first;
    auto byKey = [&key](const std::unique_ptr<CategoryRecord>& a, const std::unique_ptr<CategoryRecord>& b) {
        if (key == "name") return a->title() < b->title();
        if (key == "type") return origin(*a) > origin(*b);
        return a->categoryId < b->categoryId;
    };
    std::sort(first, results_.end(), byKey);
    sortedBy_ = key;
}

std::unique_ptr<FavouriteRowItem> FavouritesCategoriesDialog::makeRow(const CategoryRecord& category) const {
    auto row = std::make_unique<FavouriteRowItem>();
    row->categoryId = category.categoryId;
    row->groupId = category.groupId;
    row->name = category.name;
    row->description = category.description;
    row->value = mode_;
    row->setText(category.title().c_str());
    const std::string dataFolder =
        favouritesHost().store() != nullptr ? favouritesHost().store()->setup().dataFolder : std::string();
    if (isIconFile(category.icon)) {
        // A file outside the data folder is never shown: the default icon stands in.
        row->setIcon("default", "favorites", nullptr);
        row->iconFile = resolveIconFile(dataFolder, category.icon);
        if (!row->iconFile.empty()) {
            row->imagePath = row->iconFile;
            row->tag = 3;
        }
    } else {
        row->setIcon(category.icon.c_str(), "favorites", nullptr);
    }
    const std::string count = safeFormat(screenText(kTextFavouriteCount), {category.favouriteCount});
    row->setExtraText(std::string(utf8Prefix(count, kTextBytes)).c_str());
    if (category.readOnly) row->flags |= 1;
    return row;
}

void FavouritesCategoriesDialog::rebuildRows() {
    ContainerPane& container = listPane.container();
    const int selected = container.selectedItem();
    std::lock_guard<std::mutex> lock(resultsLock_);
    sortResults();
    container.setItems(nullptr, 0);
    rowPointers_.clear();
    rows_.clear();
    for (const std::unique_ptr<CategoryRecord>& category : results_) {
        rows_.push_back(makeRow(*category));
        rowPointers_.push_back(rows_.back().get());
    }
    const bool emptyItineraries = searchDone_ && rows_.empty() && groupKind_ == kItineraryKind &&
                                  (mode_ == kModeManage || mode_ == kModeChoose || mode_ == kModeManageShared);
    container.setItems(&rowPointers_, emptyItineraries ? int(kTextNoItineraries) : 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
    if (selected >= 0 && selected < int(rows_.size())) container.setSelectedItem(selected);
}

void FavouritesCategoriesDialog::afterRebuild() {
    if (selectById_) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i]->categoryId == categoryToSelect_) selectRow(int(i));
        }
        selectById_ = false;
    } else if (selectLast_) {
        if (!rows_.empty()) selectRow(int(rows_.size()) - 1);
        selectLast_ = false;
    }
}

void FavouritesCategoriesDialog::selectRow(int index) {
    if (index < 0 || size_t(index) >= rows_.size()) return;
    scrollToItem(index);
    listPane.container().setSelectedItem(index);
}

int FavouritesCategoriesDialog::selectedIndex() const {
    const int index = const_cast<FavouritesCategoriesDialog*>(this)->listPane.container().selectedItem();
    return index >= 0 && size_t(index) < rows_.size() && size_t(index) < results_.size() ? index : -1;
}

const CategoryRecord* FavouritesCategoriesDialog::selectedCategory() const {
    const int index = selectedIndex();
    return index >= 0 ? results_[size_t(index)].get() : nullptr;
}

// ---- commands

void FavouritesCategoriesDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Enter:
            onSelect();
            return;
        case ENKey_Soft2:
            onRight();
            return;
        case ENKey_Soft1:
            closing_ = true;
            BaseListDialog::handleCommand(code);
            return;
        case ENKey_Left:
        case ENKey_Right:
        case ENKey_Tab:
            BaseListDialog::handleCommand(code);
            // A new tab sorts the list again, once the search has ended.
            if (searchDone_ && sortKey() != sortedBy_) rebuildRows();
            return;
        case ENKey_Ok:
            // The OK of a delete notice arrives here too: it only ends the delete.
            if (deletePending_) {
                deletePending_ = false;
                pendingQuestion_ = kNoQuestion;
            } else {
                openMenu();
            }
            return;
        case ENKey_Yes:
            if (pendingQuestion_ == kDeleteQuestion) deleteSelected();
            pendingQuestion_ = kNoQuestion;
            deletePending_ = false;
            return;
        case ENKey_No:
            deletePending_ = false;
            pendingQuestion_ = kNoQuestion;
            return;
        case ENKey_Cancel:
            pendingQuestion_ = kNoQuestion;
            return;
        default:
            BaseListDialog::handleCommand(code);
            return;
    }
}

void FavouritesCategoriesDialog::onSelect() {
    if (selectedCategory() == nullptr) {
        if (groupKind_ == kItineraryKind && mode_ == kModeChoose) goBack();
        return;
    }
    switch (mode_) {
        case kModeManage:
        case kModeManageShared:
            openCategoryMenu();
            return;
        case kModeChoose:
            groupKind_ == kItineraryKind ? addPlaceAndClose() : reportAndClose();
            return;
        default:
            groupKind_ == kUserKind ? openFavouritesList(mode_, true) : openItineraryList();
            return;
    }
}

void FavouritesCategoriesDialog::openItineraryList() {
    const CategoryRecord* itinerary = selectedCategory();
    FavouritesDB* store = favouritesHost().store();
    if (itinerary == nullptr || store == nullptr) return;
    auto data = std::make_unique<ItineraryData>();
    data->category = *itinerary;
    data->isCurrent = itinerary->readOnly;
    if (std::unique_ptr<SortedPointList> points = store->pointItemsOfCategory(itinerary->categoryId)) {
        for (size_t i = 0; i < points->size(); ++i) data->waypoints.push_back((*points)[i]);
    }
    showOrDrop(new ItineraryListDialog(mode_, std::move(data), true));
    reloadOnActivate_ = true;
}

void FavouritesCategoriesDialog::onRight() {
    if (mode_ == kModeFind) {
        favouritesHost().returnToMap();
        return;
    }
    if (mode_ == kModeHandOver) {
        goBack();
        return;
    }
    if (selectedCategory() == nullptr) {
        if (groupKind_ == kItineraryKind && mode_ == kModeChoose) goBack();
        return;
    }
    switch (mode_) {
        case kModeChoose:
            groupKind_ == kItineraryKind ? addPlaceAndClose() : reportAndClose();
            return;
        default:
            groupKind_ == kUserKind ? openFavouritesList(mode_, false) : openItineraryList();
            return;
    }
}

void FavouritesCategoriesDialog::openFavouritesList(int mode, bool withDialogs) {
    const CategoryRecord* category = selectedCategory();
    if (category == nullptr) return;
    const bool handOver = mode == kModeHandOver && withDialogs;
    showOrDrop(new FavouritesListDialog(category->categoryId, mode, handOver ? targetDialog_ : nullptr,
                                        handOver ? returnDialog_ : nullptr));
}

void FavouritesCategoriesDialog::reportAndClose() {
    const CategoryRecord* category = selectedCategory();
    if (category == nullptr) return;
    const std::string id = std::to_string(category->categoryId);
    ChosenCallback callback = chosenCallback_;
    DialogStack* s = stack();
    if (s == nullptr) return;
    s->close(this, false);
    if (callback) callback(s->top(), id);
}

void FavouritesCategoriesDialog::addPlaceAndClose() {
    const CategoryRecord* itinerary = selectedCategory();
    FavouritesDB* store = favouritesHost().store();
    if (itinerary != nullptr && store != nullptr && !cursorPlace_.position.isUnset()) {
        FavouriteRecord waypoint;
        waypoint.iconName = "itinerary_waypoint";
        waypoint.categoryId = itinerary->categoryId;
        waypoint.range = itinerary->favouriteCount + 1;
        waypoint.x = cursorPlace_.position.x;
        waypoint.y = cursorPlace_.position.y;
        waypoint.name = cursorPlace_.name;
        store->addFavourite(waypoint, 0, true);
    }
    closing_ = true;
    if (DialogStack* s = stack(); s != nullptr) s->close(this, false);
}

void FavouritesCategoriesDialog::goBack() {
    DialogStack* s = stack();
    if (s == nullptr) return;
    if (returnDialog_ != nullptr && s->isOnStack(returnDialog_)) {
        s->popTo(returnDialog_);
    } else {
        s->close(this, false);
    }
}

// ---- menus

std::vector<PopupMenuEntry> FavouritesCategoriesDialog::dialogMenu() const {
    std::vector<PopupMenuEntry> entries;
    const bool manage = mode_ == kModeManage || mode_ == kModeManageShared;
    if (!manage && mode_ != kModeChoose) return entries;
    if (groupKind_ == kItineraryKind) {
        entries.push_back({kCommandNewItinerary, kCommandNewItinerary, "new_itinerary", true});
    } else {
        entries.push_back({kCommandNewCategory, kCommandNewCategory, "new_category", true});
    }
    if (manage) entries.push_back({kCommandImport, kCommandImport, "import", true});
    return entries;
}

std::vector<PopupMenuEntry> FavouritesCategoriesDialog::categoryMenu() const {
    return {
        {kCommandShow, kCommandShow, "show", true},
        {kCommandExport, kCommandExport, "export", true},
        {kCommandEdit, kCommandEdit, "edit", true},
        {kCommandDelete, kCommandDelete, "delete", true},
    };
}

void FavouritesCategoriesDialog::openMenu() {
    const std::vector<PopupMenuEntry> entries = dialogMenu();
    DialogStack* s = stack();
    if (entries.empty() || s == nullptr) return;
    s->show(new PopupMenu(*s, entries));
}

void FavouritesCategoriesDialog::openCategoryMenu() {
    DialogStack* s = stack();
    if (s == nullptr) return;
    s->show(new PopupMenu(*s, categoryMenu()));
}

void FavouritesCategoriesDialog::itemChosen(int commandId) {
    switch (commandId) {
        case kCommandShow:
            onRight();
            return;
        case kCommandExport:
            exportSelected();
            return;
        case kCommandEdit:
            editCategory();
            return;
        case kCommandDelete:
            askDelete();
            return;
        case kCommandNewCategory:
            newCategory();
            return;
        case kCommandNewItinerary:
            showOrDrop(new ItineraryListDialog(mode_, nullptr, false));
            reloadOnActivate_ = true;
            selectLast_ = true;
            return;
        case kCommandImport:
            chooseImport();
            return;
        default:
            return;
    }
}

void FavouritesCategoriesDialog::editCategory() {
    const CategoryRecord* category = selectedCategory();
    if (category == nullptr) return;
    categoryToSelect_ = category->categoryId;
    selectById_ = true;
    CategoryRecord copy = *category;
    if (copy.icon.empty()) {
        if (FavouritesDB* store = favouritesHost().store(); store != nullptr) {
            copy.icon = store->categoryIcon(copy.categoryId).value_or("");
        }
    }
    const bool redraw = mode_ != kModeManage && mode_ != kModeChoose && mode_ != kModeManageShared;
    if (groupKind_ == kItineraryKind) {
        showOrDrop(new ItineraryEditorDialog(mode_, copy, nullptr));
    } else {
        showOrDrop(new FavouriteCategoryEditorDialog(copy, redraw));
    }
    reloadOnActivate_ = true;
}

void FavouritesCategoriesDialog::newCategory() {
    const bool redraw = mode_ != kModeManage && mode_ != kModeChoose && mode_ != kModeManageShared;
    showOrDrop(new FavouriteCategoryEditorDialog(redraw));
    reloadOnActivate_ = true;
    selectLast_ = true;
}

const std::string& FavouritesCategoriesDialog::importFolder() const {
    static const std::string none;
    FavouritesDB* store = favouritesHost().store();
    if (store == nullptr) return none;
    return groupKind_ == kItineraryKind ? store->setup().itinerariesFolder : store->setup().favouritesFolder;
}

void FavouritesCategoriesDialog::chooseImport() {
    const std::string& folder = importFolder();
    if (folder.empty()) return;
    FileChooserDialog* chooser = groupKind_ == kItineraryKind ? FileChooserDialog::createForItineraries(folder)
                                                              : FileChooserDialog::createForFavourites(folder);
    chooser->chosenCallback = [this](UIDialog* top, const std::string& path) {
        if (top == this) importFile(path);
    };
    showOrDrop(chooser);
}

void FavouritesCategoriesDialog::importFile(const std::string& chosen) {
    FavouritesDB* store = favouritesHost().store();
    DialogStack* s = stack();
    if (store == nullptr || s == nullptr) return;
    // The chooser answers a path below its folder, starting with "/".
    const std::string name = chosen.substr(
        chosen.find_first_not_of('/') == std::string::npos ? chosen.size() : chosen.find_first_not_of('/'));
    std::string folder = importFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    auto job = std::make_shared<ProgressJob>(folder + name, groupKind_);
    const std::string text = safeFormat(screenText(kTextWorking), {name});
    s->show(new JobProgressPane(*s, nullptr, text.c_str(), job));
    favouritesHost().postJob([store, job] { store->importFileJob(*job); });
    reloadOnActivate_ = true;
}

void FavouritesCategoriesDialog::ask(int buttonSet, int textId, std::initializer_list<FormatArg> args) {
    DialogStack* s = stack();
    if (s == nullptr) return;
    auto answer = [this](UIDialog* top, int result) {
        if (top == this && result != 0) handleCommand(result);
    };
    s->show(new OptionPane(*s, buttonSet, screenText(textId).c_str(), answer, args));
}

void FavouritesCategoriesDialog::askDelete() {
    const CategoryRecord* category = selectedCategory();
    if (category == nullptr) return;
    deletePending_ = true;
    pendingQuestion_ = kDeleteQuestion;
    if (groupKind_ == kItineraryKind) {
        ask(kYesNo, kTextDeleteItinerary);
    } else if (!category->readOnly) {
        ask(kYesNo, kTextDeleteCategory);
    } else if (category->favouriteCount > 0) {
        ask(kYesNo, kTextEmptyReadOnly, {"<br><br>"});
    } else {
        ask(kOkOnly, kTextCannotDelete);
    }
}

void FavouritesCategoriesDialog::deleteSelected() {
    FavouritesDB* store = favouritesHost().store();
    const int index = selectedIndex();
    if (store == nullptr || index < 0 || !deletePending_) return;
    std::lock_guard<std::mutex> lock(resultsLock_);
    CategoryRecord& category = *results_[size_t(index)];
    const bool readOnly = category.readOnly && groupKind_ == kUserKind;
    if (groupKind_ == kItineraryKind) {
        // The itinerary being navigated ends with its category.
        RunningItinerary* running = favouritesHost().runningItinerary();
        if (running != nullptr && running->categoryId() == category.categoryId) running->clear();
    }
    if (readOnly) {
        store->deleteFavouritesOfCategory(category.categoryId);
    } else {
        store->deleteCategory(category.categoryId);
    }
    if (groupKind_ == kUserKind &&
        category.categoryId == store->categoryIdByName("Personal", store->groupIdByName("user"))) {
        // The home favourite lives in "Personal": without it there is no home.
        uiHost().setSetting("HomeX", "0");
        uiHost().setSetting("HomeY", "0");
        favouritesHost().redrawMap();
    }
    if (readOnly) {
        category.favouriteCount = store->countFavouritesInCategory(category.categoryId);
    } else {
        results_.erase(results_.begin() + index);
    }
    categoryToSelect_ = 0;
    resultsChanged_ = true;
    const int last = int(results_.size()) - 1;
    listPane.container().setSelectedItem(std::min(index, last));
}

void FavouritesCategoriesDialog::exportSelected() {
    const CategoryRecord* category = selectedCategory();
    FavouritesDB* store = favouritesHost().store();
    DialogStack* s = stack();
    if (store == nullptr || s == nullptr) return;
    if (groupKind_ == kUserKind) {
        if (category == nullptr) {
            s->show(new OptionPane(*s, kOkOnly, screenText(kTextNoCategorySelected).c_str(), nullptr));
            return;
        }
        if (category->favouriteCount == 0) {
            s->show(new OptionPane(*s, kOkOnly, screenText(kTextCategoryEmpty).c_str(), nullptr));
            return;
        }
    }
    if (category == nullptr) return;
    std::string fileName = FavouritesDB::fileNameForTitle(category->title());
    if (fileName.empty()) fileName = screenText(kTextExportDefaultName);
    // The store writes the file into the folder of the category's group.
    auto job = std::make_shared<ProgressJob>(fileName);
    job->subject = category->categoryId;
    const std::string text = safeFormat(screenText(kTextWorking), {fileName});
    s->show(new JobProgressPane(*s, nullptr, text.c_str(), job));
    favouritesHost().postJob([store, job] { store->exportKml(*job); });
}

}  // namespace korvel
