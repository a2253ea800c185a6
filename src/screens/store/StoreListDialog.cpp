/*
 * Shows either the records of one catalogue category or the products that can be installed.
 * Records and entries are collected under the results lock as the client reports them;
 * fillResults() turns them into rows and fills tables in the same order, through which a selected
 * row finds its data. Installing runs from the totals and the free space check through a question
 * to the update manager's queue. Answers come back through handleCommand(), where pendingQuestion_
 * tells which pane was answered, so it must be set before such a pane is shown.
 */
#include "screens/store/StoreListDialog.h"

#include "content/OnlineContent.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "core/text/TextUtil.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/content/StoreItems.h"
#include "screens/store/InstallRowItem.h"
#include "screens/store/StorePanes.h"
#include "screens/store/StoreProductDialog.h"
#include "screens/store/UpdateDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

constexpr const char* kStoreTab = "store";
constexpr const char* kInstallTab = "install";

}  // namespace

StoreListDialog::StoreListDialog(const StoreContext& context, OnlineContent* content, uint32_t id, int mode)
    : OnlineListDialog(context, content), id_(id), mode_(mode) {
    // Only mode 1 asks by itself. Mode 3 leaves the constructor early and has no tabs, which
    // stripAboveBar(), selectedTab() and handleCommand() recognise by the empty tabEntries_.
    autoInstall_ = mode_ == kModeInstall;
    if (mode_ == kModeProductInstall) {
        return;
    }
    // The catalogue and the install list are two tabs of one screen.
    for (const auto& [key, text] : {std::pair{kStoreTab, kTextStoreTab}, std::pair{kInstallTab, kTextInstallTab}}) {
        auto entry = std::make_unique<TabEntry>();
        entry->index = static_cast<int32_t>(tabEntries_.size());
        entry->key = key;
        entry->textId = text;
        tabEntries_.push_back(std::move(entry));
    }
    tabBar.tabList = &tabEntries_;
    // The index follows the order of the loop above: store is entry 0, install is entry 1.
    tabBar.selectedIndex = mode_ == kModeInstall ? 1 : 0;
    addChild(&tabBar);
}

StoreListDialog::~StoreListDialog() {
    if (content_ != nullptr) {
        // Both the icon loader and the client report from other threads, so each must forget this
        // dialog before its members go. The base destructor cannot do it: by then the virtual
        // detach() no longer reaches this class.
        content_->icons().forget(this);
    }
    detach();
    removeChild(&tabBar);
}

StoreClient* StoreListDialog::client() const {
    return content_ != nullptr ? content_->storeClient() : nullptr;
}

OnlineListDialog::Request StoreListDialog::request() {
    StoreClient* store = client();
    if (store == nullptr) {
        return Request::Offline;
    }
    // The observer is set before the request goes out, because records can arrive on the job
    // thread before the call returns.
    store->setObserver(this);
    // The two calls take their arguments in opposite order: category then language, but language
    // then product.
    const int started = mode_ == kModeCatalogue ? store->requestCategory(id_, storeLanguageId())
                                                : store->requestProductList(storeLanguageId(), id_);
    return started != 0 ? Request::Started : Request::Refused;
}

void StoreListDialog::detach() {
    if (StoreClient* store = client(); store != nullptr) {
        store->release(this);
    }
}

int StoreListDialog::stripAboveBar() const {
    // Bounds are inclusive, hence the + 1: top 0 and bottom 479 give a height of 480 and a strip
    // of 48. The strip is 0 without tabs or while the keyboard is shown, and layout() then hides
    // the tab bar.
    const int height = bounds_.bottom - bounds_.top + 1;
    return tabEntries_.empty() || keyboardState == kKeyboardShown ? 0 : height * 10 / 100;
}

void StoreListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Taken before the base layout, since rows rebuilt there need the size for their icons in
    // fillResults().
    iconSize_ = canvas.iconStep;
    BaseSearchDialog::layout(rect, canvas);
    const int strip = stripAboveBar();
    tabBar.setFlag(kFlagVisible, strip > 0);
    if (strip > 0) {
        const int top = bottomBar.bounds().top;
        tabBar.rebuild();
        // The strip ends one pixel above the bottom bar: with the bar's top at 432 and a strip of
        // 48, the tabs cover 384 to 431.
        tabBar.setBounds(rect.left, top - strip, rect.right, top - 1);
        tabBar.layoutTabs();
    }
}

void StoreListDialog::handlePointer(int kind, PointerEvent& event) {
    // The tabs get the pointer first; the list sees only what they did not take.
    if (!tabBar.routePointer(kind, event, *this)) {
        BaseSearchDialog::handlePointer(kind, event);
    }
}

std::string StoreListDialog::selectedTab() const {
    const int index = tabBar.selectedIndex;
    return index >= 0 && static_cast<size_t>(index) < tabEntries_.size() ? tabEntries_[static_cast<size_t>(index)]->key
                                                                         : std::string();
}

// The other tab replaces this list: the catalogue at its root, or the
// install list of every product.
void StoreListDialog::switchTab() {
    const std::string key = selectedTab();
    // Selecting the tab of the mode already shown changes nothing, and mode 3 matches neither
    // case.
    const bool toInstall = mode_ == kModeCatalogue && key == kInstallTab;
    const bool toStore = mode_ == kModeInstall && key == kStoreTab;
    if (!toInstall && !toStore) {
        return;
    }
    // Closing this list first makes the new one take its place on the stack instead of lying on
    // top of it.
    leave();
    stack_.show(new StoreListDialog({host_, stack_}, content_, 0, toInstall ? kModeInstall : kModeCatalogue));
}

void StoreListDialog::onShow() {
    BaseSearchDialog::onShow();
    const bool catalogue = mode_ == kModeCatalogue;
    bottomBar.setRightCaption(storeText(catalogue ? kTextNext : kTextInstall, catalogue ? "Next" : "Install").c_str());
}

bool StoreListDialog::onStoreRecord(std::unique_ptr<StoreCategory>& record) {
    const bool known = record->kind == StoreCategory::kCategory || record->kind == StoreCategory::kProduct;
    // On false the record has not been moved and still belongs to the caller; on true the caller's
    // pointer is null.
    if (mode_ != kModeCatalogue || record->id == 0 || !known) {
        return false;
    }
    std::unique_lock<std::mutex> lock = lockResults();
    records_.push_back(std::move(record));
    return true;
}

void StoreListDialog::onIconSaved(const std::string& /*file*/) {
    // The file name is not needed: fillResults() checks for each row's icon file itself when the
    // rows are next made.
    onSearchFinished();
}

void StoreListDialog::onTick() {
    OnlineListDialog::onTick();
    if (!autoInstall_) {
        return;
    }
    // Only the flags are read under the lock. It must be released before startInstall(), which
    // takes the results lock itself, and a std::mutex cannot be locked twice by one thread.
    bool entries = false;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        if (!loaded_ || !rowsOfWholeList_) {
            return;
        }
        entries = !entries_.empty();
    }
    // Cleared even when the list turned out empty, so the automatic question comes at most once
    // and an empty list raises no message by itself.
    autoInstall_ = false;
    if (entries) {
        startInstall();
    }
}

bool StoreListDialog::onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) {
    if (mode_ == kModeCatalogue || entry->address.empty() || entry->localPath.empty()) {
        return false;
    }
    if (UpdateManager* manager = content_->updateManager(); manager != nullptr) {
        manager->checkListedEntry(*entry);
    }
    // What needs downloading starts out selected. The flag is read only after the manager has
    // looked at the entry.
    entry->selected = entry->needsDownload;
    std::unique_lock<std::mutex> lock = lockResults();
    // The size before the push is the entry's own position: the first gets 0, the third gets 2.
    entry->sequence = static_cast<uint32_t>(entries_.size());
    entries_.push_back(std::move(entry));
    return true;
}

// Runs under the results lock.
void StoreListDialog::fillResults(bool /*queryEmpty*/) {
    // The pane lets go of the old rows before they are cleared. The two tables are emptied with
    // them, since row i of resultItems must match element i of shownRecords_ or shownInstallRows_.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    shownRecords_.clear();
    shownInstallRows_.clear();
    StoreClient* store = client();
    // Icons need a client, a size known from layout() and a catalogue address; otherwise the rows
    // keep the built-in picture.
    const bool icons = store != nullptr && iconSize_ >= 1 && !store->catalogueAddress().empty();
    std::vector<IconRequest> missing;
    // The row shows its own picture once the file is there.
    auto iconOf = [&](const IconRequest& icon, std::string& path, uint8_t& own) {
        if (iconReady(icon.second)) {
            path = icon.second;
            own = 1;
        } else {
            missing.push_back(icon);
        }
    };
    if (mode_ == kModeCatalogue) {
        for (const std::unique_ptr<StoreCategory>& record : records_) {
            if (rejected(record->name)) {
                continue;
            }
            auto* item = new StoreRowItem(static_cast<int32_t>(record->kind), record->name.c_str(), nullptr, nullptr,
                                          nullptr, static_cast<int32_t>(record->id), 0);
            if (icons && !record->iconId.empty()) {
                iconOf(catalogueIcon(store->catalogueAddress(), content_->iconFolder(), record->kind, record->id,
                                     record->iconId, iconSize_),
                       item->imagePath, item->ownPicture);
            }
            resultItems.push_back(item);
            // The pointer stays valid while records_ grows, because the vector moves only the
            // owning pointers and not the records.
            shownRecords_.push_back(record.get());
        }
    } else {
        // A row the user checked or unchecked keeps that mark.
        std::vector<StoreInstallRow> rows = buildInstallRows(entries_);
        for (StoreInstallRow& row : rows) {
            // The rows are built anew from the entries, so marks are carried over by product id. A
            // product that was not listed before keeps the mark buildInstallRows() gave it.
            const auto shown = std::find_if(installRows_.begin(), installRows_.end(),
                                            [&](const StoreInstallRow& old) { return old.id == row.id; });
            row.checked = shown != installRows_.end() ? shown->checked : row.checked;
        }
        installRows_ = std::move(rows);
        for (size_t i = 0; i < installRows_.size(); ++i) {
            const StoreInstallRow& row = installRows_[i];
            // A row filtered out by the typed words stays in installRows_, so it keeps its mark
            // and still counts in the totals.
            if (rejected(row.name)) {
                continue;
            }
            StoreDownloadItem* item = newInstallRowItem(row);
            if (icons) {
                iconOf(productIcon(store->catalogueAddress(), content_->iconFolder(), row.id, iconSize_),
                       item->imagePath, item->ownPicture);
            }
            resultItems.push_back(item);
            // Stores the position in installRows_, not the row number. With rows A, B and C and B
            // filtered out, the table holds 0 and 2, so the second shown row leads to C.
            shownInstallRows_.push_back(i);
        }
    }
    resultPane.container().setItems(&resultItems, 0);
    // Remembers whether these very rows came from a complete list; onTick() waits for this as well
    // as for loaded_.
    rowsOfWholeList_ = loaded_;
    if (mode_ != kModeCatalogue && loaded_) {
        bottomBar.rightButton.setFlag(kFlagVisible, totalToDownload(installRows_).toDownload != 0);
    }
    // fetchIcons() sends a single request per dialog, so a partial list must not use it up.
    if (loaded_) {
        fetchIcons(missing);
    }
}

// Asked for once per list: an icon the service does not have leaves its
// row with the built-in picture.
void StoreListDialog::fetchIcons(const std::vector<IconRequest>& missing) {
    // With nothing missing the flag stays unset, and a later refresh can still send the request.
    if (iconsRequested_ || missing.empty() || content_ == nullptr) {
        return;
    }
    iconsRequested_ = true;
    content_->icons().fetch(missing, this);
}

void StoreListDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == kCommandClose) {
        leave();
        return;
    }
    // OK on a connection or store message ends the whole chain of store lists, not just the pane.
    if (code == ENKey_Ok && (pendingQuestion_ == kConnectionShown || pendingQuestion_ == kStoreMessageShown)) {
        pendingQuestion_ = kNoQuestion;
        closeStoreLists();
        return;
    }
    // Takes the remaining answers that start nothing. After this, a Yes can only belong to the
    // install question.
    if (code == ENKey_Ok || code == ENKey_No || (code == ENKey_Yes && pendingQuestion_ != kInstallQuestion)) {
        pendingQuestion_ = kNoQuestion;
        return;
    }
    if (code == ENKey_Yes) {
        pendingQuestion_ = kNoQuestion;
        install();
        return;
    }
    if (!tabEntries_.empty() && (code == ENKey_Left || code == ENKey_Right || code == ENKey_Tab)) {
        // Left and Right first let the bar move its selection; for Tab the selected index is used
        // as it stands.
        if (code != ENKey_Tab) {
            tabBar.handleEvent(kEventKindKeyDown, code);
        }
        switchTab();
        return;
    }
    if (mode_ == kModeCatalogue && (code == ENKey_Enter || code == ENKey_Soft2)) {
        openSelected();
    } else if (mode_ != kModeCatalogue && (code == ENKey_Enter || code == kCommandToggle)) {
        toggleSelected();
    } else if (mode_ != kModeCatalogue && code == ENKey_Soft2) {
        startInstall();
    } else {
        BaseSearchDialog::handleCommand(code);
    }
}

void StoreListDialog::onConnectionEvent(int code) {
    if (code == kEventAbortConnection) {
        closeStoreLists();
        return;
    }
    if (code != kEventConnectionError) {
        return;
    }
    // A pane already on top is closed first, so the connection message does not pile up on an open
    // question. Its pending question is replaced just below.
    if (UIDialog* top = stack_.top(); top != nullptr && std::strcmp(top->getBaseClassName(), "OptionPane") == 0) {
        stack_.close(top, false);
    }
    pendingQuestion_ = kConnectionShown;
    showStorePane(stack_, false, kTextConnectionFailed, "Please configure your internet connection!%s", "",
                  [this](int result) { handleCommand(result); });
}

void StoreListDialog::onStoreEvent(intptr_t /*param*/) {
    const std::string name = programName(host_);
    pendingQuestion_ = kStoreMessageShown;
    // The values fill the two %s in order: for a program named Korvel the built-in text begins
    // "Korvel could not read the store's answer.<br/>".
    stack_.show(new OptionPane(
        stack_, 1, storeText(kTextIncomplete, "%s could not read the store's answer.%sPlease try again later.").c_str(),
        [this](UIDialog*, int result) { handleCommand(result); }, {name.c_str(), "<br/>"}));
}

void StoreListDialog::closeStoreLists() {
    if (StoreClient* store = client(); store != nullptr) {
        store->release(this);
    }
    // The dialog id is what justifies the cast. Nested category lists are closed from the top down
    // until another screen or the stack's root is reached, and the loop relies on close() taking
    // each list off the top.
    while (stack_.top() != nullptr && stack_.top()->getDialogId() == kDialogId && stack_.top() != stack_.root()) {
        auto* list = static_cast<StoreListDialog*>(stack_.top());
        list->detach();
        stack_.close(list, false);
    }
}

// A category opens its own catalogue list; a product its page.
void StoreListDialog::openSelected() {
    const int index = resultPane.container().selectedItem();
    const StoreCategory* record = nullptr;
    {
        // The lock covers the lookup only. Records are added to records_ but not removed while the
        // dialog lives, so the pointer can be used afterwards.
        std::unique_lock<std::mutex> lock = lockResults();
        if (index >= 0 && static_cast<size_t>(index) < shownRecords_.size()) {
            record = shownRecords_[static_cast<size_t>(index)];
        }
    }
    if (record == nullptr) {
        return;
    }
    if (record->kind == StoreCategory::kCategory) {
        stack_.show(new StoreListDialog({host_, stack_}, content_, record->id, kModeCatalogue));
    } else {
        stack_.show(new StoreProductDialog({host_, stack_}, content_, *record));
    }
}

// The rows are made anew through the list's own refresh, which lays them
// out again before they are painted.
void StoreListDialog::toggleSelected() {
    const int index = resultPane.container().selectedItem();
    uint64_t selected = 0;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        if (index < 0 || static_cast<size_t>(index) >= shownInstallRows_.size()) {
            return;
        }
        // Two steps: the shown row gives a position in installRows_, and the mark is changed there
        // so that the next fillResults() carries it over.
        StoreInstallRow& row = installRows_[shownInstallRows_[static_cast<size_t>(index)]];
        row.checked = !row.checked;
        selected = toggleInstallRow(entries_, row);
    }
    refreshResults();
    // Set here too, because fillResults() updates the button only once the list is loaded.
    bottomBar.rightButton.setFlag(kFlagVisible, selected != 0);
    invalidate();
}

void StoreListDialog::startInstall() {
    InstallTotals totals;
    bool anyEntry = false;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        totals = totalToDownload(installRows_);
        anyEntry = !entries_.empty();
    }
    // Nothing to download has two cases: an empty list gets a message, while a list whose entries
    // add up to nothing simply stays as it is.
    if (totals.toDownload == 0) {
        if (!anyEntry) {
            showMessage(kTextNothingToInstall, "There is nothing to install.", false);
        }
        return;
    }
    FileSystemFolders folders;
    // Space is measured for the content's data folder, and the question is asked only when the
    // totals fit.
    if (!installFits(folders.freeSpace(content_->dataFolder()), totals)) {
        showMessage(kTextNoSpace, "Not enough free space!", false);
        return;
    }
    pendingQuestion_ = kInstallQuestion;
    showStorePane(stack_, true, kTextDownloadQuestion, "You are about to download %s!%sAre you sure?",
                  formatByteSize(totals.toDownload, 2), [this](int result) { handleCommand(result); });
}

void StoreListDialog::install() {
    UpdateManager* manager = content_ != nullptr ? content_->updateManager() : nullptr;
    if (manager == nullptr) {
        return;
    }
    UpdateEntries selection;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        // The entries are taken under the lock and queued outside it, so the job thread is not
        // held up. A moved-from container need not be empty, hence the clear().
        selection = std::move(entries_);
        entries_.clear();
    }
    if (!manager->queueStoreSelection(selection)) {
        return;
    }
    leave();
    stack_.show(UpdateDialog::openStoreDownload({host_, stack_}, content_));
}

}  // namespace korvel
