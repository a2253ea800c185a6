/*
 * Lists the user's categories or the itineraries and lets the user open, choose, edit, delete,
 * import, export, publish or share one. A search delivers records into results_ under
 * resultsLock_, and onTick turns them into rows, after which a waiting download starts or a
 * selection is restored. Row and record are matched by index, so both lists must keep the same
 * order. Dialogs that may change the store are opened with reloadOnActivate_ set, which loads the
 * list again on return. Answers to questions come back as key codes and are understood through
 * pendingQuestion_, so that field has to match the question on screen.
 */
#include "screens/favourites/FavouritesCategoriesDialog.h"

#include "community/CommunityClient.h"
#include "core/events/AppEvents.h"
#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "favourites/FavouritesDB.h"
#include "screens/community/CommunityHost.h"
#include "screens/community/CommunityRegistrationInfoDialog.h"
#include "screens/favourites/CategoryCommunityLine.h"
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
#include "storage/DBManager.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"
#include "ui/panes/ProgressChannel.h"
#include "ui/panes/ProgressPane.h"

#include <algorithm>

namespace korvel {

namespace {

// The button sets handed to OptionPane. Its answers come back as key codes such as ENKey_Ok or
// ENKey_Yes, which ask passes on to one of two handlers.
constexpr int kOkOnly = 1;
constexpr int kYesNo = 2;
// Categories 1 to 3 (Personal, Friends, Work) stay on the device.
constexpr int32_t kLastFixedCategory = 3;

}  // namespace

// cursorPlace_ and community_ are initialised from host_, so host_ has to stay declared before
// them in the class.
FavouritesCategoriesDialog::FavouritesCategoriesDialog(const FavouritesContext& context, int mode, int groupKind,
                                                       ChosenCallback chosenCallback, int32_t categoryToSelect,
                                                       UIDialog* targetDialog, UIDialog* returnDialog)
    : host_(context.host),
      stack_(context.stack),
      mode_(mode),
      groupKind_(groupKind),
      chosenCallback_(std::move(chosenCallback)),
      categoryToSelect_(categoryToSelect),
      targetDialog_(targetDialog),
      returnDialog_(returnDialog),
      cursorPlace_(host_.cursorPlace()),
      community_(host_.community().client()) {
    // Turns group names into the ids the search needs. A missing store or a name without a
    // positive id is passed over silently, so groupIds_ may end up shorter than the list of names,
    // or empty.
    if (FavouritesDB* store = host_.store(); store != nullptr) {
        const std::vector<const char*> names = groupKind_ == kItineraryKind
                                                   ? std::vector<const char*>{"itinerary"}
                                                   : std::vector<const char*>{"user", "community"};
        for (const char* name : names) {
            if (const int32_t id = store->groupIdByName(name); id > 0) groupIds_.push_back(id);
        }
    }
    // The id 0 stands for no wish. Any other id is looked for in afterRebuild, once the first
    // search has ended.
    selectById_ = categoryToSelect_ != 0;
    // The management modes offer the dialog's menu on the bar's middle button.
    dialogStyle =
        mode_ == kModeManage || mode_ == kModeChoose || mode_ == kModeManageShared ? kStyleAdd : kStyleDefault;
    tabMode = TabMode::Tabs;
    // download_ exists only together with a community client, which is why startSharedDownload
    // tests it for null. Both callbacks are set before any download can start.
    if (community_ != nullptr) {
        download_ = std::make_unique<CommunityDownload>(CommunityContext{host_.community(), stack_}, *this, community_,
                                                        community_->dataPath(CommunityClient::kDownloadAnswer));
        download_->onImported = [this](float value) { onImportDone(value); };
        download_->onFailed = [this](int /*code*/) { showTransferFailure(); };
    }
    // Registering is the last step here and unregistering the first one in the destructor, so that
    // an event meets a dialog whose members are all in place.
    registerEvent(this);
}

FavouritesCategoriesDialog::~FavouritesCategoriesDialog() {
    unregisterEvent(this);
    {
        // onTransferError starts this timer under the same lock, so the cancel cannot fall into
        // the middle of a restart.
        std::lock_guard<std::mutex> lock(transferLock_);
        messageTimer_.cancel();
    }
    // The callbacks of download_ capture this dialog, so it goes while the other members still
    // exist.
    download_.reset();
    // The client reports into this dialog: a transfer of its own stops first.
    if (transferRunning_) community_->uploadChannel().cancel();
    // A publication only made for a text message ends with the dialog.
    if (community_ != nullptr) community_->detachTemporaryItems();
    // The container was given the address of rowPointers_, a member of this dialog, and must let
    // go of it before the member is destroyed.
    listPane.container().setItems(nullptr, 0);
}

// Passes no callback and no category to select. The two dialogs are kept for later: both go to the
// favourites list when a category is opened, and returnDialog is also where goBack leads while it
// is on the stack.
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForHandOver(const FavouritesContext& context,
                                                                          UIDialog* targetDialog,
                                                                          UIDialog* returnDialog) {
    return new FavouritesCategoriesDialog(context, kModeHandOver, kUserKind, nullptr, 0, targetDialog, returnDialog);
}

// Only notes the server id. The download itself starts in afterRebuild, when the first search has
// ended and the list is filled. The id 0 gives an ordinary managing dialog without a download.
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForSharedCategory(const FavouritesContext& context,
                                                                                uint32_t serverId) {
    auto* dialog = new FavouritesCategoriesDialog(context, kModeManage, kUserKind, nullptr, 0, nullptr, nullptr);
    dialog->sharedCategoryId_ = serverId;
    dialog->downloadPending_ = serverId != 0;
    return dialog;
}

// menuMode carries two things: the kItinerariesScreen bit selects the itineraries, and the
// remaining bits are the mode. The result is null for a combination that is not listed, for
// example kItinerariesScreen with kModeFind, so the caller has to test it before showing the
// dialog.
FavouritesCategoriesDialog* FavouritesCategoriesDialog::createForMenu(const FavouritesContext& context, int menuMode) {
    const int kind = (menuMode & MenuHost::kItinerariesScreen) != 0 ? kItineraryKind : kUserKind;
    const int mode = menuMode & ~MenuHost::kItinerariesScreen;
    // The menus open the itineraries to manage or to navigate, and the
    // user's categories in every mode without a caller's dialogs.
    const bool known = kind == kItineraryKind
                           ? mode == kModeManage || mode == kModeNavigate
                           : mode == kModeManage || mode == kModeChoose || mode == kModeFind || mode == kModeNavigate ||
                                 mode == kModeItinerary || mode == kModeManageShared;
    return known ? new FavouritesCategoriesDialog(context, mode, kind, nullptr, 0, nullptr, nullptr) : nullptr;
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
        // With the English texts this gives "Find : Favourites" or "Navigate to : Favourites".
        title_ = safeFormat("%s : %s", {screenText(first), screenText(kTextFavourites)});
    } else {
        title_ = screenText(kTextFavourites);
    }
    title_ = std::string(utf8Prefix(title_, kTitleBytes - 1));
    headerBar.setTitle(title_.c_str());

    // A screen exactly kNarrowScreenWidth wide still counts as narrow. Wide and narrow captions
    // have numbers of their own, so a translation can use a shorter word where there is less room.
    const bool wide = stack_.screenWidth() > kNarrowScreenWidth;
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
        // kModeFind ends up here; its right key does go back to the map, see onRight.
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
        // The index is taken before the entry is added, so it equals the entry's position in
        // tabEntries, which sortKey relies on.
        entry->index = int32_t(tabEntries.size());
        entry->key = key;
        entry->iconName = icon;
        tabEntries.push_back(std::move(entry));
    };
    add("id", "date");
    add("name", "sort_name");
    // Itineraries have no type tab. It has to stay last, so that the positions of the id and name
    // tabs are the same for both kinds.
    if (groupKind_ == kUserKind) add("type", "sort_downloads");
    tabBar.selectedIndex = 0;
    tabBar.rebuild();
    tabBar.layoutTabs();
    tabBar.invalidate();
}

// Falls back to "id" when no tab is selected or the index lies past the tabs, so sortResults has a
// key even before the tabs exist. Index 1 gives "name".
std::string FavouritesCategoriesDialog::sortKey() const {
    const int i = tabBar.selectedIndex;
    return i >= 0 && size_t(i) < tabEntries.size() ? tabEntries[size_t(i)]->key : "id";
}

// ---- loading

void FavouritesCategoriesDialog::setUpRequest() {
    // Starts from a fresh request, so that nothing of an earlier one stays behind.
    request_ = FavouritesSearchRequest{};
    request_.kind = FavouritesSearchRequest::kCategories;
    request_.groupIds = groupIds_;
    request_.itineraries = groupKind_ == kItineraryKind && mode_ == kModeNavigate;
}

// closing_ tells leaving from merely being inactive. The left soft key and addPlaceAndClose set
// it, and only then are the client's transfers cancelled; without it a transfer goes on while
// another dialog is in front.
void FavouritesCategoriesDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    if (!active) {
        showWaiting(false);
        // Leaving for good stops what the dialog sent.
        if (closing_ && community_ != nullptr) community_->cancelAll();
        return;
    }
    setUpRequest();
    // Loads on the first activation, after a step that may have changed the store, and when the
    // last search has not ended. Otherwise the rows and the selection stay as they are.
    if (reloadOnActivate_ || firstLoad_ || !searchDone_) {
        reload();
        reloadOnActivate_ = false;
    }
    // The indicator was switched off on deactivation, so it has to be switched on again while a
    // transfer is still running.
    if (busyWanted_) showWaiting(true);
}

void FavouritesCategoriesDialog::onConnectionEvent(int code) {
    if (code != kEventConnectionError && code != kEventAbortConnection) return;
    // Cleared before the indicator goes, because onTick reads busyWanted_ and would switch the
    // indicator on again at the next tick.
    busyWanted_ = false;
    showWaiting(false);
    listPane.invalidate();
}

void FavouritesCategoriesDialog::showWaiting(bool on) {
    if (on) {
        stack_.showWaitIndicator();
    } else {
        stack_.hideWaitIndicator();
    }
}

void FavouritesCategoriesDialog::reload() {
    {
        // The container lets go first, then the pointers and the rows they point to are dropped.
        // The lock ends with this block and must not be held around run: a search that reports
        // during that call takes the same lock in onSearchStarted, and a std::mutex cannot be
        // locked twice by one thread.
        std::lock_guard<std::mutex> lock(resultsLock_);
        listPane.container().setItems(nullptr, 0);
        rowPointers_.clear();
        rows_.clear();
        results_.clear();
    }
    firstLoad_ = false;
    if (FavouritesSearch* search = host_.search(); search != nullptr) {
        search->run(request_, *this);
    }
    // A search that has already ended is shown now rather than at the next tick.
    if (searchDone_) onTick();
}

void FavouritesCategoriesDialog::onSearchStarted() {
    std::lock_guard<std::mutex> lock(resultsLock_);
    searchDone_ = false;
    // Raised although no record has come yet, so that the next tick looks at the list at the start
    // of the search too.
    resultsChanged_ = true;
}

void FavouritesCategoriesDialog::onSearchFinished() {
    std::lock_guard<std::mutex> lock(resultsLock_);
    searchDone_ = true;
    // Raised even if the search found nothing: an empty result still needs the rebuild that shows
    // the text for no itineraries and runs afterRebuild.
    resultsChanged_ = true;
}

// Takes over the record and answers true, or turns down a null record or one of another kind with
// false. It does not raise resultsChanged_, so a record that comes after a rebuild is shown at the
// latest when the search ends.
bool FavouritesCategoriesDialog::onCategoryResult(int recordKind, std::unique_ptr<CategoryRecord> record) {
    if (record == nullptr || recordKind != kCategoryRecord) return false;
    std::lock_guard<std::mutex> lock(resultsLock_);
    results_.push_back(std::move(record));
    return true;
}

void FavouritesCategoriesDialog::onTick() {
    bool changed = false;
    {
        // The flag is read and cleared in one step under the lock, so a change reported in between
        // is not lost. The lock is released again before rebuildRows, which takes it itself.
        std::lock_guard<std::mutex> lock(resultsLock_);
        changed = resultsChanged_;
        resultsChanged_ = false;
    }
    showWaiting(!searchDone_ || busyWanted_);
    if (!changed) return;
    // A selection below the first row or a scrolled list counts as being worked in. Leaving out
    // the rebuild then only puts it off, since onSearchFinished raises the flag again.
    ContainerPane& container = listPane.container();
    // While results still stream in, a list the user works in stays put.
    if (!searchDone_ && (container.selectedItem() > 0 || container.scrollOffset() != 0)) return;
    rebuildRows();
    // Selecting and downloading wait for the end of the search, because the wanted category may be
    // among the last records.
    if (searchDone_) afterRebuild();
}

void FavouritesCategoriesDialog::sortResults() {
    // The caller holds resultsLock_. The key is kept in sortedBy_ at the end, so handleCommand can
    // tell whether a tab change needs a new sort.
    const std::string key = sortKey();
    // The current itinerary (read-only, listed first) keeps its place.
    auto first = results_.begin();
    // The read-only itinerary is found by being the first element. As the sort starts behind it,
    // it is still first when the list is sorted again.
    if (groupKind_ == kItineraryKind && first != results_.end() && (*first)->readOnly) ++first;
    // Ids and titles rise while the origin falls, so origins 0, 2, 1 come out as 2, 1, 0. The
    // comparisons have to stay strict, as std::sort requires. Records with an equal key may change
    // places from one sort to the next.
    auto byKey = [&key](const std::unique_ptr<CategoryRecord>& a, const std::unique_ptr<CategoryRecord>& b) {
        if (key == "name") return a->title() < b->title();
        if (key == "type") return a->origin > b->origin;
        return a->categoryId < b->categoryId;
    };
    std::sort(first, results_.end(), byKey);
    sortedBy_ = key;
}

// Called from rebuildRows with resultsLock_ held, so nothing used in here may take that lock.
std::unique_ptr<FavouriteRowItem> FavouritesCategoriesDialog::makeRow(const CategoryRecord& category) const {
    auto row = std::make_unique<FavouriteRowItem>();
    row->categoryId = category.categoryId;
    row->groupId = category.groupId;
    row->name = category.name;
    row->description = category.description;
    row->value = mode_;
    row->setText(category.title().c_str());
    const std::string dataFolder = host_.store() != nullptr ? host_.store()->setup().dataFolder : std::string();
    if (isIconFile(category.icon)) {
        // A file outside the data folder is never shown: the default icon stands in.
        row->setIcon("default", "favorites", nullptr);
        row->iconFile = resolveIconFile(dataFolder, category.icon);
        // An empty path leaves the default icon, set just above, in place.
        if (!row->iconFile.empty()) {
            row->imagePath = row->iconFile;
            row->tag = 3;
        }
    } else {
        row->setIcon(category.icon.c_str(), "favorites", nullptr);
    }
    const CategoryCommunityState community = readCategoryCommunityState(host_.store(), community_, category.categoryId);
    // An itinerary's favourites are its waypoints.
    const std::string counted = groupKind_ == kItineraryKind ? waypointCountText(category.favouriteCount)
                                                             : favouriteCountText(category.favouriteCount);
    row->setExtraText(categorySecondLine(counted, community).c_str());
    // Bit 0 of the flags marks a read-only category.
    if (category.readOnly) row->flags |= 1;
    return row;
}

void FavouritesCategoriesDialog::rebuildRows() {
    ContainerPane& container = listPane.container();
    // Read before the items are exchanged and put back at the end by position, not by category:
    // after a sort by another key the same position may hold another category.
    const int selected = container.selectedItem();
    std::lock_guard<std::mutex> lock(resultsLock_);
    sortResults();
    // The container must let go of the old rows before they are destroyed below.
    container.setItems(nullptr, 0);
    rowPointers_.clear();
    rows_.clear();
    // Makes one row for each record in the same order, so index i means the same category in rows_
    // and results_. selectedCategory depends on that.
    for (const std::unique_ptr<CategoryRecord>& category : results_) {
        rows_.push_back(makeRow(*category));
        // rows_ owns its rows through pointers, so these addresses stay valid while the vector
        // grows.
        rowPointers_.push_back(rows_.back().get());
    }
    // The text for no itineraries waits for the end of the search, or it would appear while
    // records are still on their way.
    const bool emptyItineraries = searchDone_ && rows_.empty() && groupKind_ == kItineraryKind &&
                                  (mode_ == kModeManage || mode_ == kModeChoose || mode_ == kModeManageShared);
    container.setItems(&rowPointers_, emptyItineraries ? int(kTextNoItineraries) : 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
    // A position past the end of a list that has become shorter is not restored.
    if (selected >= 0 && selected < int(rows_.size())) container.setSelectedItem(selected);
}

void FavouritesCategoriesDialog::afterRebuild() {
    if (downloadPending_) {
        // Cleared before the start, so that a later rebuild does not start the download a second
        // time.
        downloadPending_ = false;
        startSharedDownload();
    }
    // A category asked for by id goes before selectLast_, which then stays set for the next
    // rebuild. If category 7 is in row 2, row 2 is selected; if the id is not in the list, the
    // selection stays as it was. The wish is dropped either way.
    if (selectById_) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i]->categoryId == categoryToSelect_) selectRow(int(i));
        }
        selectById_ = false;
    } else if (selectLast_) {
        // Last means last in the current order, so under the id tab it is the category with the
        // highest id.
        if (!rows_.empty()) selectRow(int(rows_.size()) - 1);
        selectLast_ = false;
    }
}

void FavouritesCategoriesDialog::selectRow(int index) {
    // An index out of range is ignored, so callers can pass a calculated one.
    if (index < 0 || size_t(index) >= rows_.size()) return;
    scrollToItem(index);
    listPane.container().setSelectedItem(index);
}

// Gives the selected position, or -1 when it has no row or no record. Both lengths are tested
// because the lists can differ for a while: records arrive before the next rebuild, and a delete
// removes the record before its row.
int FavouritesCategoriesDialog::selectedIndex() const {
    const int index = const_cast<FavouritesCategoriesDialog*>(this)->listPane.container().selectedItem();
    return index >= 0 && size_t(index) < rows_.size() && size_t(index) < results_.size() ? index : -1;
}

// The pointer belongs to results_ and ends with the next reload or with the removal of the record,
// so keep the category id rather than the pointer for later.
const CategoryRecord* FavouritesCategoriesDialog::selectedCategory() const {
    const int index = selectedIndex();
    return index >= 0 ? results_[size_t(index)].get() : nullptr;
}

// ---- commands

void FavouritesCategoriesDialog::handleCommand(int code) {
    // Besides real keys, this receives the answers to questions opened by ask without the
    // community flag, as the same key codes.
    switch (code) {
        case ENKey_Enter:
            onSelect();
            return;
        case ENKey_Soft2:
            onRight();
            return;
        case ENKey_Soft1:
            // Has to be set before the base class closes the dialog, since setActive reads it when
            // the dialog is deactivated.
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
            // deleteSelected does nothing unless deletePending_ is set, so that flag is cleared
            // only after the call.
            if (pendingQuestion_ == kDeleteQuestion) deleteSelected();
            if (pendingQuestion_ == kRegistrationQuestion) {
                stack_.show(CommunityRegistrationInfoDialog::create({host_.community(), stack_}));
            }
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
        // With nothing selected, as in an empty list, choosing an itinerary simply goes back; the
        // other modes ignore the key.
        if (groupKind_ == kItineraryKind && mode_ == kModeChoose) goBack();
        return;
    }
    switch (mode_) {
        case kModeManage:
        case kModeManageShared:
            openCategoryMenu();
            return;
        case kModeChoose:
            // Choosing an itinerary adds the place at the cursor to it, while choosing a category
            // reports its id to the callback.
            groupKind_ == kItineraryKind ? addPlaceAndClose() : reportAndClose();
            return;
        default:
            // The true lets openFavouritesList pass on the hand-over dialogs; onRight passes
            // false.
            groupKind_ == kUserKind ? openFavouritesList(mode_, true) : openItineraryList();
            return;
    }
}

void FavouritesCategoriesDialog::openItineraryList() {
    const CategoryRecord* itinerary = selectedCategory();
    FavouritesDB* store = host_.store();
    if (itinerary == nullptr || store == nullptr) return;
    // The record and the waypoints are copied for the new dialog, because the reload on return
    // replaces results_. Ownership of the copy moves to that dialog.
    auto data = std::make_unique<ItineraryData>();
    data->category = *itinerary;
    data->isCurrent = itinerary->readOnly;
    // Without a point list the waypoints stay empty, and the itinerary is opened all the same.
    if (std::unique_ptr<SortedPointList> points = store->pointItemsOfCategory(itinerary->categoryId)) {
        for (size_t i = 0; i < points->size(); ++i) data->waypoints.push_back((*points)[i]);
    }
    stack_.show(new ItineraryListDialog({host_, stack_}, mode_, std::move(data), true));
    reloadOnActivate_ = true;
}

void FavouritesCategoriesDialog::onRight() {
    // This mode and the hand-over mode are dealt with before the selection is looked at, because
    // leaving needs no category. In an empty list the key still works for them.
    if (mode_ == kModeFind) {
        host_.returnToMap();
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
    // Outside the hand-over mode the list gets null for both dialogs, whatever this dialog holds.
    const bool handOver = mode == kModeHandOver && withDialogs;
    stack_.show(new FavouritesListDialog({host_, stack_}, category->categoryId, mode,
                                         handOver ? targetDialog_ : nullptr, handOver ? returnDialog_ : nullptr));
}

// Closes before it reports, so the callback gets the dialog that has come to the top. The id goes
// as text: category 12 is reported as "12".
void FavouritesCategoriesDialog::reportAndClose() {
    const CategoryRecord* category = selectedCategory();
    if (category == nullptr) return;
    const std::string id = std::to_string(category->categoryId);
    ChosenCallback callback = chosenCallback_;
    stack_.close(this, false);
    if (callback) callback(stack_.top(), id);
}

void FavouritesCategoriesDialog::addPlaceAndClose() {
    const CategoryRecord* itinerary = selectedCategory();
    FavouritesDB* store = host_.store();
    // Without a selected itinerary, a store or a set cursor position nothing is added, but the
    // dialog still closes.
    if (itinerary != nullptr && store != nullptr && !cursorPlace_.position.isUnset()) {
        FavouriteRecord waypoint;
        waypoint.iconName = "itinerary_waypoint";
        waypoint.categoryId = itinerary->categoryId;
        // Puts the new waypoint behind the existing ones: with four waypoints it gets the range 5.
        waypoint.range = itinerary->favouriteCount + 1;
        waypoint.x = cursorPlace_.position.x;
        waypoint.y = cursorPlace_.position.y;
        waypoint.name = cursorPlace_.name;
        store->addFavourite(waypoint, 0, true);
    }
    closing_ = true;
    stack_.close(this, false);
}

void FavouritesCategoriesDialog::goBack() {
    // returnDialog_ belongs to someone else and may have been closed in the meantime, so the stack
    // is asked before the pointer is used.
    if (returnDialog_ != nullptr && stack_.isOnStack(returnDialog_)) {
        stack_.popTo(returnDialog_);
    } else {
        stack_.close(this, false);
    }
}

// ---- menus

std::vector<PopupMenuEntry> FavouritesCategoriesDialog::dialogMenu() const {
    std::vector<PopupMenuEntry> entries;
    const bool manage = mode_ == kModeManage || mode_ == kModeManageShared;
    // An empty list means there is no menu, and openMenu then shows nothing. Choosing mode offers
    // just the new entry; import needs one of the managing modes.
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
    std::vector<PopupMenuEntry> entries{
        {kCommandShow, kCommandShow, "show", true},
        {kCommandExport, kCommandExport, "export", true},
        {kCommandEdit, kCommandEdit, "edit", true},
        {kCommandDelete, kCommandDelete, "delete", true},
    };
    // Publish and share are offered for the user's categories in kModeManageShared alone. A
    // category that does not qualify gets them disabled rather than left out.
    if (groupKind_ != kUserKind || mode_ != kModeManageShared) return entries;
    const CategoryRecord* category = selectedCategory();
    if (community_ != nullptr) {
        entries.push_back({kCommandPublish, kCommandPublish, "publish",
                           category != nullptr && communityEntryEnabled(*category, true)});
    }
    if (host_.community().canSendMessages()) {
        entries.push_back(
            {kCommandShare, kCommandShare, "sms", category != nullptr && communityEntryEnabled(*category, false)});
    }
    return entries;
}

void FavouritesCategoriesDialog::openMenu() {
    const std::vector<PopupMenuEntry> entries = dialogMenu();
    if (entries.empty()) return;
    stack_.show(new PopupMenu(stack_, entries));
}

void FavouritesCategoriesDialog::openCategoryMenu() {
    stack_.show(new PopupMenu(stack_, categoryMenu()));
}

void FavouritesCategoriesDialog::itemChosen(int commandId) {
    switch (commandId) {
        case kCommandShow:
            // Show does the same as the right soft key.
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
            // A new itinerary has no data to pass yet. The flags below load the list again on
            // return and select its last row.
            stack_.show(new ItineraryListDialog({host_, stack_}, mode_, nullptr, false));
            reloadOnActivate_ = true;
            selectLast_ = true;
            return;
        case kCommandImport:
            chooseImport();
            return;
        case kCommandPublish:
            publishChosen();
            return;
        case kCommandShare:
            shareChosen();
            return;
        default:
            return;
    }
}

void FavouritesCategoriesDialog::editCategory() {
    const CategoryRecord* category = selectedCategory();
    if (category == nullptr) return;
    // Remembered by id, so that the row is found again after the reload even if a new name has
    // moved it.
    categoryToSelect_ = category->categoryId;
    selectById_ = true;
    // The editor gets a copy, so results_ keeps the old values until the list is loaded again.
    CategoryRecord copy = *category;
    // The listed record may come without an icon, which is then read from the store; if there is
    // none, it stays empty.
    if (copy.icon.empty()) {
        if (FavouritesDB* store = host_.store(); store != nullptr) {
            copy.icon = store->categoryIcon(copy.categoryId).value_or("");
        }
    }
    const bool redraw = mode_ != kModeManage && mode_ != kModeChoose && mode_ != kModeManageShared;
    if (groupKind_ == kItineraryKind) {
        stack_.show(new ItineraryEditorDialog({host_, stack_}, mode_, copy, nullptr));
    } else {
        stack_.show(new FavouriteCategoryEditorDialog({host_, stack_}, copy, redraw));
    }
    reloadOnActivate_ = true;
}

void FavouritesCategoriesDialog::newCategory() {
    const bool redraw = mode_ != kModeManage && mode_ != kModeChoose && mode_ != kModeManageShared;
    stack_.show(new FavouriteCategoryEditorDialog({host_, stack_}, redraw));
    reloadOnActivate_ = true;
    selectLast_ = true;
}

const std::string& FavouritesCategoriesDialog::importFolder() const {
    // The method returns a reference, so the answer without a store needs a string that lives on.
    // The other answers refer into the store's setup and last as long as that does.
    static const std::string none;
    FavouritesDB* store = host_.store();
    if (store == nullptr) return none;
    return groupKind_ == kItineraryKind ? store->setup().itinerariesFolder : store->setup().favouritesFolder;
}

void FavouritesCategoriesDialog::chooseImport() {
    const std::string& folder = importFolder();
    if (folder.empty()) return;
    FileChooserDialog* chooser = groupKind_ == kItineraryKind
                                     ? FileChooserDialog::createForItineraries({host_, stack_}, folder)
                                     : FileChooserDialog::createForFavourites({host_, stack_}, folder);
    // The callback compares the top dialog with this one and drops the choice if another dialog is
    // in front.
    chooser->chosenCallback = [this](UIDialog* top, const std::string& path) {
        if (top == this) importFile(path);
    };
    stack_.show(chooser);
}

void FavouritesCategoriesDialog::importFile(const std::string& chosen) {
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    // The chooser answers a path below its folder, starting with "/".
    const std::string name = chosen.substr(
        chosen.find_first_not_of('/') == std::string::npos ? chosen.size() : chosen.find_first_not_of('/'));
    // Joins folder and name with a single slash: "maps" and "/trip.kml" give "maps/trip.kml". A
    // folder that already ends in a slash gets no second one.
    std::string folder = importFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The progress pane and the posted work share the job, so it lives until both have let go of
    // it.
    auto job = std::make_shared<ProgressJob>(folder + name, groupKind_);
    const std::string text = safeFormat(screenText(kTextWorking), {name});
    stack_.show(new JobProgressPane(stack_, nullptr, text.c_str(), job));
    // Captures the store and the job but not this dialog, so the work does not depend on the
    // dialog staying open. The store has to outlive the work.
    host_.postJob(
        [store, job](const std::atomic<bool>& stop) { job->runStoppable(stop, [&] { store->importFileJob(*job); }); });
    reloadOnActivate_ = true;
}

void FavouritesCategoriesDialog::ask(int buttonSet, int textId, std::initializer_list<FormatArg> args, bool community) {
    // An answer is dropped when another dialog is on top. Ordinary answers run as commands, where
    // 0 means nothing; community answers go to onCommunityAnswer complete with 0, which counts as
    // OK there.
    auto answer = [this, community](UIDialog* top, int result) {
        if (top != this) return;
        if (community) {
            onCommunityAnswer(result);
        } else if (result != 0) {
            handleCommand(result);
        }
    };
    stack_.show(new OptionPane(stack_, buttonSet, screenText(textId).c_str(), answer, args));
}

// Has no answer function, so its OK does not reach handleCommand, where it would open the menu.
void FavouritesCategoriesDialog::notice(int textId) {
    stack_.show(new OptionPane(stack_, kOkOnly, screenText(textId).c_str(), nullptr));
}

// Asks by kind and state: an itinerary or an ordinary category is to be deleted whole, while a
// read-only category can only be emptied. With 3 favourites a read-only one is asked about, with
// none there is just the notice.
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
        // Goes through ask and not notice, so that the OK reaches handleCommand and ends the
        // pending delete there.
        ask(kOkOnly, kTextCannotDelete);
    }
}

void FavouritesCategoriesDialog::deleteSelected() {
    FavouritesDB* store = host_.store();
    const int index = selectedIndex();
    if (store == nullptr || index < 0 || !deletePending_) return;
    // Held to the end of the method, so nothing called from here on may take resultsLock_.
    std::lock_guard<std::mutex> lock(resultsLock_);
    CategoryRecord& category = *results_[size_t(index)];
    // A read-only category of the user is emptied and stays in the list. An itinerary is removed
    // even if it is read-only.
    const bool readOnly = category.readOnly && groupKind_ == kUserKind;
    if (groupKind_ == kItineraryKind) {
        // The itinerary being navigated ends with its category.
        RunningItinerary* running = host_.itineraries().runningItinerary();
        if (running != nullptr && running->categoryId() == category.categoryId) running->clear();
    }
    if (readOnly) {
        store->deleteFavouritesOfCategory(category.categoryId);
    } else {
        store->deleteCategory(category.categoryId);
    }
    // This test reads category, a reference into results_, so it has to come before the erase
    // below.
    if (groupKind_ == kUserKind &&
        category.categoryId == store->categoryIdByName("Personal", store->groupIdByName("user"))) {
        // The home favourite lives in "Personal": without it there is no home.
        host_.forgetHome();
        host_.redrawMap();
    }
    if (readOnly) {
        // The count is read back from the store, so the row shows what is really left.
        category.favouriteCount = store->countFavouritesInCategory(category.categoryId);
    } else {
        results_.erase(results_.begin() + index);
    }
    // The wish for a category is withdrawn, as it may be the one just deleted. The raised flag
    // lets the next tick rebuild the rows.
    categoryToSelect_ = 0;
    resultsChanged_ = true;
    const int last = int(results_.size()) - 1;
    // Deleting row 2 of five selects the category that moves up to row 2. Deleting the last one,
    // row 4, selects row 3, and an emptied list gives -1.
    listPane.container().setSelectedItem(std::min(index, last));
}

void FavouritesCategoriesDialog::exportSelected() {
    const CategoryRecord* category = selectedCategory();
    FavouritesDB* store = host_.store();
    if (store == nullptr) return;
    // The user's categories get a notice when none is selected or the selected one is empty. An
    // itinerary is exported even without waypoints, and with no selection nothing happens.
    if (groupKind_ == kUserKind) {
        if (category == nullptr) {
            stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextNoCategorySelected).c_str(), nullptr));
            return;
        }
        if (category->favouriteCount == 0) {
            stack_.show(new OptionPane(stack_, kOkOnly, screenText(kTextCategoryEmpty).c_str(), nullptr));
            return;
        }
    }
    if (category == nullptr) return;
    std::string fileName = FavouritesDB::fileNameForTitle(category->title());
    // A title may leave no characters for a file name, so a default name takes its place.
    if (fileName.empty()) fileName = screenText(kTextExportDefaultName);
    // The store writes the file into the folder of the category's group.
    auto job = std::make_shared<ProgressJob>(fileName);
    // The work knows the category by this id and does not need the record, which a reload may
    // remove meanwhile.
    job->subject = category->categoryId;
    const std::string text = safeFormat(screenText(kTextWorking), {fileName});
    stack_.show(new JobProgressPane(stack_, nullptr, text.c_str(), job));
    host_.postJob(
        [store, job](const std::atomic<bool>& stop) { job->runStoppable(stop, [&] { store->exportKml(*job); }); });
}

// ---- the community

bool FavouritesCategoriesDialog::communityEntryEnabled(const CategoryRecord& category, bool publish) const {
    // Category 3 is refused and category 4 is not, provided it holds at least one favourite. The
    // limit applies to publishing and sharing alike.
    if (category.categoryId <= kLastFixedCategory || category.favouriteCount == 0) return false;
    if (!publish) return true;
    // Only its publisher publishes a category again.
    FavouritesDB* store = host_.store();
    uint32_t publisher = 0;
    std::string publisherName;
    // With no store or no publisher on record the category counts as unpublished, and the entry is
    // enabled.
    if (store == nullptr || !store->communityPublisher(category.categoryId, publisher, publisherName)) return true;
    // Publisher 0 is nobody. Otherwise the ids must agree: publisher 25 can be published again by
    // account 25 but not by account 26.
    return publisher == 0 || (community_ != nullptr && publisher == community_->account().accountId());
}

void FavouritesCategoriesDialog::publishChosen() {
    const CategoryRecord* category = selectedCategory();
    if (community_ == nullptr || category == nullptr) {
        notice(kTextCommunityFailed);
        return;
    }
    // Goes through handleCommand, where Yes opens the registration. The publication is not taken
    // up again afterwards; the user has to choose it once more.
    if (!community_->account().hasCredentials()) {
        pendingQuestion_ = kRegistrationQuestion;
        ask(kYesNo, kTextAccountNeeded, {"<br>"});
        return;
    }
    // Kept because startTransfer and onTransferDone work with this id and not with the selection,
    // which may have changed by then.
    publishedCategory_ = category->categoryId;
    pendingQuestion_ = kPublishQuestion;
    ask(kYesNo, kTextPublishQuestion, {category->title()}, true);
}

void FavouritesCategoriesDialog::shareChosen() {
    const CategoryRecord* category = selectedCategory();
    FavouritesDB* store = host_.store();
    if (community_ == nullptr || category == nullptr || store == nullptr) return;
    const int32_t id = category->categoryId;
    uint32_t expiry = 0;
    bool expired = false;
    const bool temporary = community_->expireDate(id, &expiry, &expired);
    if (temporary && expired) {
        // A share that has run out is published again.
        community_->detachItem(id);
    }
    uint32_t publisher = 0;
    std::string publisherName;
    store->communityPublisher(id, publisher, publisherName);
    uint32_t serverId = 0;
    // A share for a limited time counts as published until it runs out, any other publication only
    // if its publisher is known. Both need a server id other than 0.
    const bool published =
        store->communityServerId(1, id, serverId) && serverId != 0 && (temporary ? !expired : publisher != 0);
    if (published) {
        shareBySms(id);
        return;
    }
    if (category->favouriteCount == 0) {
        notice(kTextCommunityFailed);
        return;
    }
    // Setting both fields to one id is what marks the publication as temporary in startTransfer
    // and onTransferDone.
    temporaryCategory_ = id;
    publishedCategory_ = id;
    pendingQuestion_ = kShareQuestion;
    ask(kYesNo, kTextShareQuestion, {"<br>"}, true);
}

void FavouritesCategoriesDialog::onCommunityAnswer(int result) {
    if (community_ == nullptr) return;
    switch (result) {
        case ENKey_Cancel:
            community_->uploadChannel().cancel();
            transferRunning_ = false;
            // Gives up the temporary publication as well, so that a cancelled share leaves no id
            // behind.
            detachTemporary();
            pendingQuestion_ = kNoQuestion;
            return;
        case 0:
        case ENKey_Ok:
            if (stack_.top() != this && stack_.top() != nullptr) stack_.close(stack_.top(), false);
            // Follows the closing notice of onTransferDone. After a share temporaryCategory_ names
            // the category to send; when it is 0, shareBySms sends nothing.
            shareBySms(temporaryCategory_);
            return;
        case ENKey_Yes:
            // pendingQuestion_ is left as it is while a started transfer runs, because
            // onTransferDone reads it to tell the category's transfer from the icon's.
            if (pendingQuestion_ == kPublishQuestion || pendingQuestion_ == kShareQuestion) startTransfer(false);
            if (pendingQuestion_ == kMediaQuestion) startTransfer(true);
            return;
        case ENKey_No:
            if (pendingQuestion_ == kMediaQuestion) {
                // Only the icon was declined. The category itself is already published, so a
                // temporary one is still sent and the list is loaded again to show its new state.
                shareBySms(temporaryCategory_);
                categoryToSelect_ = publishedCategory_;
                selectById_ = true;
                pendingQuestion_ = kNoQuestion;
                reload();
                return;
            }
            pendingQuestion_ = kNoQuestion;
            detachTemporary();
            return;
        default:
            return;
    }
}

void FavouritesCategoriesDialog::startTransfer(bool media) {
    const bool temporary = publishedCategory_ == temporaryCategory_;
    CommunityCallbacks callbacks;
    callbacks.context = this;
    callbacks.completion = &FavouritesCategoriesDialog::onTransferFinished;
    callbacks.error = &FavouritesCategoriesDialog::onTransferError;
    callbacks.progress = &FavouritesCategoriesDialog::onTransferProgressValue;
    // The pane and its channel are made before the transfer starts, because the callbacks write to
    // that channel as soon as they report.
    showTransferPane();
    const int started = media ? community_->publishMedia(publishedCategory_, callbacks, temporary)
                              : community_->publishCategory(publishedCategory_, callbacks, temporary);
    // Any answer other than 1 means nothing was started, and the steps below undo the preparation.
    transferRunning_ = started == 1;
    if (transferRunning_) {
        busyWanted_ = true;
        showWaiting(true);
        return;
    }
    // The progress pane is closed before the notice is shown; the other way round, the notice
    // would be the dialog on top and would be closed instead.
    if (stack_.top() != this) stack_.close(stack_.top(), false);
    pendingQuestion_ = kNoQuestion;
    detachTemporary();
    notice(kTextCommunityFailed);
}

void FavouritesCategoriesDialog::showTransferPane() {
    auto channel = ProgressChannel::create();
    {
        // The transfer callbacks read transferChannel_ under this lock, so it is exchanged under
        // it too. The pane holds the same channel.
        std::lock_guard<std::mutex> lock(transferLock_);
        transferChannel_ = channel;
    }
    const std::string text = screenText(kTextSending);
    auto* pane = new ProgressPane(
        stack_,
        [this](UIDialog* top, int result) {
            if (top == this && result == ENKey_Cancel) onCommunityAnswer(ENKey_Cancel);
        },
        text.c_str(), std::move(channel), true);
    pane->onDone = [this](UIDialog* top, float value) {
        if (top == this) onTransferDone(value);
    };
    stack_.show(pane);
}

void FavouritesCategoriesDialog::onTransferDone(float value) {
    transferRunning_ = false;
    busyWanted_ = false;
    showWaiting(false);
    FavouritesDB* store = host_.store();
    const bool publication = pendingQuestion_ == kPublishQuestion || pendingQuestion_ == kShareQuestion;
    uint32_t serverId = 0;
    // A full bar is not enough: the store must also have a server id for the category, or the
    // transfer counts as failed.
    const bool published = value >= 100 && store != nullptr && community_ != nullptr &&
                           (publication || pendingQuestion_ == kMediaQuestion) &&
                           store->communityServerId(1, publishedCategory_, serverId) && serverId != 0;
    std::string iconPath;
    std::string extension;
    uint64_t iconSize = 0;
    // Asked after the category's transfer only. When the icon's transfer ends, pendingQuestion_ is
    // kMediaQuestion, publication is false and the code goes on to the closing notice. The return
    // keeps the question pending.
    if (published && publication && store->categoryIconFile(publishedCategory_, iconPath, iconSize, extension)) {
        // The icon goes in a second transfer, if the user wants it to.
        pendingQuestion_ = kMediaQuestion;
        ask(kYesNo, kTextMediaQuestion, {"<br>"}, true);
        return;
    }
    if (published) {
        const bool temporary = publishedCategory_ == temporaryCategory_;
        // Sent with the community flag, so that OK arrives in onCommunityAnswer, which sends the
        // message for a temporary publication.
        ask(kOkOnly, temporary ? kTextPublishedForSharing : kTextPublished, {}, true);
    } else {
        detachTemporary();
        notice(kTextCommunityFailed);
    }
    // Can be cleared already, since the OK of the closing notice is handled without looking at it.
    pendingQuestion_ = kNoQuestion;
    reloadOnActivate_ = true;
    categoryToSelect_ = publishedCategory_;
    selectById_ = true;
}

void FavouritesCategoriesDialog::shareBySms(int32_t categoryId) {
    FavouritesDB* store = host_.store();
    uint32_t serverId = 0;
    if (categoryId != 0 && store != nullptr && community_ != nullptr &&
        store->communityServerId(1, categoryId, serverId) && serverId != 0) {
        uint32_t expiry = 0;
        bool expired = false;
        // An expiry of 0 is passed on for a category without a time limit.
        if (!community_->expireDate(categoryId, &expiry, &expired)) expiry = 0;
        // The message layer escapes the name itself; it goes as it is.
        const std::unique_ptr<CategoryRecord> category = store->getCategory(categoryId);
        if (category != nullptr) host_.community().shareCategory(serverId, category->title(), expiry);
    }
    // Runs whether a message went out or not. The server id and the expiry are read before it,
    // because it detaches the item; categoryId is a copy and survives the clearing of
    // temporaryCategory_.
    detachTemporary();
}

// A second call does nothing, because the id is 0 after the first.
void FavouritesCategoriesDialog::detachTemporary() {
    if (temporaryCategory_ != 0 && community_ != nullptr) community_->detachItem(temporaryCategory_);
    temporaryCategory_ = 0;
}

void FavouritesCategoriesDialog::onTransferFinished(void* self, int32_t localId) {
    auto* dialog = static_cast<FavouritesCategoriesDialog*>(self);
    std::lock_guard<std::mutex> lock(dialog->transferLock_);
    if (dialog->transferChannel_ && localId != 0) {
        // The value goes before the done mark, as onTransferDone takes 100 or more for success.
        // With a local id of 0 the channel is left open.
        dialog->transferChannel_->setValue(100);
        dialog->transferChannel_->setDone();
    }
}

void FavouritesCategoriesDialog::onTransferProgressValue(void* self, int /*kind*/, int percent) {
    auto* dialog = static_cast<FavouritesCategoriesDialog*>(self);
    std::lock_guard<std::mutex> lock(dialog->transferLock_);
    // The finishing report (101) shows as a full bar.
    if (dialog->transferChannel_) dialog->transferChannel_->setValue(float(std::min(percent, 100)));
}

void FavouritesCategoriesDialog::onTransferError(void* self, int /*code*/) {
    auto* dialog = static_cast<FavouritesCategoriesDialog*>(self);
    std::lock_guard<std::mutex> lock(dialog->transferLock_);
    // Does nothing to the screen itself. The timer calls showTransferFailure after
    // kMessageDelayMs, and the destructor cancels it under the same lock.
    dialog->messageTimer_.restartOnce(kMessageDelayMs, &FavouritesCategoriesDialog::onMessageTimer, dialog);
}

void FavouritesCategoriesDialog::onMessageTimer(uint32_t /*id*/, void* self) {
    static_cast<FavouritesCategoriesDialog*>(self)->showTransferFailure();
}

// Shared by failed uploads, through the timer, and failed downloads, through download_->onFailed.
void FavouritesCategoriesDialog::showTransferFailure() {
    transferRunning_ = false;
    busyWanted_ = false;
    showWaiting(false);
    // Removes the progress pane first, so that the notice comes up directly over this dialog.
    if (stack_.top() != this && stack_.top() != nullptr) stack_.close(stack_.top(), false);
    pendingQuestion_ = kNoQuestion;
    detachTemporary();
    notice(kTextConnectionError);
}

// ---- a category shared with the user

void FavouritesCategoriesDialog::startSharedDownload() {
    // No community client means no download_, and the user gets the same notice as for a start
    // that was refused.
    if (download_ == nullptr || !download_->start(sharedCategoryId_, 0, kTextPleaseWait)) {
        notice(kTextDownloadNotStarted);
    }
}

void FavouritesCategoriesDialog::onImportDone(float value) {
    FavouritesDB* store = host_.store();
    // Anything below 100 is not a complete import and changes nothing here.
    if (value < 100 || store == nullptr) return;
    // The import stamped the category it wrote as the latest change.
    int categoryId = 0;
    // A result other than 0 is a failed query, and an id of 0 means no category was found; in both
    // cases the list stays as it is.
    if (store->database().queryInt(categoryId,
                                   "SELECT categoryId FROM categories ORDER BY last_change DESC LIMIT 1;") != 0 ||
        categoryId == 0) {
        return;
    }
    // The imported category's favourites open at once. On return the list loads again and selects
    // that category by its id.
    categoryToSelect_ = categoryId;
    reloadOnActivate_ = true;
    selectById_ = true;
    stack_.show(new FavouritesListDialog({host_, stack_}, categoryId, mode_, nullptr, nullptr));
}

}  // namespace korvel
