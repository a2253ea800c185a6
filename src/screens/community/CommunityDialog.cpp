/*
 * Lists shared categories from a service, and downloads them, votes on them or shares them. A new
 * filter or tab arms listTimer_, whose tick calls requestList; the answer is stored in entries_,
 * and fillResults later turns it into rows. state_ remembers which question or pane is open, so
 * that handleCommand knows what a Yes, Ok or Cancel belongs to. Client reports may come from the
 * HTTP worker: entries_ is guarded by the results lock and the vote channel by answerMutex_, while
 * errors set flags that reportTimer_ turns into panes on the user-interface thread.
 */
#include "screens/community/CommunityDialog.h"

#include "community/CommunityClient.h"
#include "content/ListedPath.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "favourites/FavouritesDB.h"
#include "screens/community/CommunityPanes.h"
#include "screens/community/CommunityRegistrationInfoDialog.h"
#include "screens/community/CommunityRowItem.h"
#include "screens/community/CommunityVoteDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/menus/PopupMenu.h"
#include "ui/panes/OptionPane.h"
#include "ui/panes/ProgressChannel.h"
#include "ui/panes/ProgressPane.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvel {

namespace {

enum Text : int {
    kConnectionError = 29,
    kCountry = 283,
    kDownloadQuestion = 302,
    kSendingVote = 306,
    kRegistrationQuestion = 323,
    kDownloadRefused = 331,
    kOwnVote = 334,
    kVoteRefused = 404,
    kPleaseWait = 36,
    kOffline = 590,
};

enum ButtonSet : int { kOk = 1, kYesNo = 2, kCancelOnly = 5 };

// The HTTP client's code of a transfer it cancelled itself.
constexpr int kCancelledTransfer = -5;
// Both the key sent with the request and the mark by which tabChanged recognises the tab of the
// user's own categories.
constexpr const char* kMyCategories = "my_categories";
// The search base's plain edit field: what the user types is the filter.
constexpr int16_t kFilterFieldKind = 2;

struct TabSpec {
    const char* key;
    const char* icon;
};
// The position in this table becomes the tab's index, and the key is handed to listCategories, so
// changing a key changes the request and not just the look.
constexpr TabSpec kTabs[] = {{"date", "sort_date"},
                             {"downloads", "sort_downloads"},
                             {"rating", "sort_rank"},
                             {"name", "sort_name"},
                             {kMyCategories, "sort_more"}};

// A folder, or a path that stat cannot read, counts as no file.
bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty folder stays empty; with a slash added it would name the root of the file system.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

}  // namespace

CommunityDialog::CommunityDialog(const CommunityContext& context)
    : host_(context.host),
      stack_(context.stack),
      client_(context.host.client()),
      country_(context.host.currentCountry()) {
    // Without a client both listPath_ and download_ stay empty, which is why the methods below
    // test for a null client or download before using them.
    if (client_ != nullptr) {
        listPath_ = client_->dataPath("categories_lst.tmp");
        download_ = std::make_unique<CommunityDownload>(context, *this, client_,
                                                        client_->dataPath(CommunityClient::kDownloadAnswer));
        // Both callbacks hold a bare pointer to this dialog, so the destructor resets download_
        // while the rest of the dialog still exists.
        download_->onImported = [this](float value) { showImportResult(value); };
        download_->onFailed = [this](int /*code*/) { showCommunityPane(stack_, kOk, kConnectionError, {}, false); };
        // The channel belongs to the client and outlives this dialog, so a transfer may still be
        // running on it from before.
        client_->downloadChannel().cancel();
    }
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        auto tab = std::make_unique<TabEntry>();
        tab->index = int32_t(i);
        tab->key = kTabs[i].key;
        tab->iconName = kTabs[i].icon;
        tabs_.push_back(std::move(tab));
    }
    searchKind = kFilterFieldKind;
    // The bar keeps a pointer to tabs_, not a copy, so the vector has to live as long as the bar
    // uses it.
    tabBar.tabList = &tabs_;
    tabBar.selectedIndex = 0;
    // Matches the selected index, so tabChanged sees no change until another tab is chosen.
    lastTab_ = 0;
    addChild(&tabBar);
}

CommunityDialog::~CommunityDialog() {
    // Set first, so that a requestList reached during the teardown returns without starting a
    // transfer.
    closing_ = true;
    listTimer_.cancel();
    download_.reset();
    {
        // The worker arms this timer in wake under the same mutex, so arming and cancelling cannot
        // overlap.
        std::lock_guard<std::mutex> lock(answerMutex_);
        reportTimer_.cancel();
    }
    if (client_ != nullptr) {
        client_->downloadChannel().cancel();
        // The upload channel is shared through the client, so it is cancelled only if this dialog
        // has a vote on it.
        if (state_ == kVoteSending) {
            client_->uploadChannel().cancel();
        }
    }
    host_.setDownloadPane(nullptr);
    {
        std::unique_lock<std::mutex> lock = lockResults();
        // The container points to resultItems, so it is detached before the rows are cleared.
        resultPane.container().setItems(nullptr, 0);
        clearResultItems(true);
        entries_.clear();
    }
    // The bar is a member and is destroyed before the base class part, which must not be left with
    // a child that no longer exists.
    removeChild(&tabBar);
}

void CommunityDialog::onShow() {
    BaseSearchDialog::onShow();
    bottomBar.setRightCaption(getString(kCountry, 6));
}

void CommunityDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseSearchDialog::layout(rect, canvas);
    // An open keyboard hides the tabs, and the result pane then keeps the area the base class gave
    // it.
    const bool shown = keyboardState != kKeyboardShown;
    tabBar.setFlag(kFlagVisible, shown);
    if (!shown) {
        return;
    }
    // Both edges belong to the rectangle, hence the + 1. The bar takes a tenth of the height: of
    // 480 pixels it gets the 48 directly above the bottom bar.
    const int h = rect.bottom - rect.top + 1;
    const int top = bottomBar.bounds().top;
    tabBar.setBounds(rect.left, top - h * 10 / 100, rect.right, top - 1);
    tabBar.rebuild();
    tabBar.layoutTabs();
    // Laid out again after the base class, because the list must now end above the tab bar.
    resultPane.layout({0, editBox.bounds().bottom + 1, rect.right, tabBar.bounds().top - 1}, canvas);
}

void CommunityDialog::handleEvent(int kind, intptr_t code) {
    // The tab bar handles the key first, so selectedIndex is already the new one when the key's
    // release leads to tabChanged. The press alone requests no list.
    if ((code == ENKey_Left || code == ENKey_Right) && tabBar.isVisible()) {
        tabBar.handleEvent(kind, code);
        if (kind == kEventKindKeyUp) {
            handleCommand(int(code));
        }
        return;
    }
    BaseSearchDialog::handleEvent(kind, code);
}

void CommunityDialog::handlePointer(int kind, PointerEvent& event) {
    // The base class sees only those pointer events that the tab bar did not take.
    if (!tabBar.routePointer(kind, event, *this)) {
        BaseSearchDialog::handlePointer(kind, event);
    }
}

// ---- the list

void CommunityDialog::startSearch(const std::string& /*text*/) {
    // The transfer for the previous filter is stopped at once, while the new request waits for the
    // timer, so quick typing ends in one request. The text itself is not needed here: requestList
    // reads it through query().
    if (client_ != nullptr) {
        client_->downloadChannel().cancel();
    }
    armListRequest();
}

void CommunityDialog::armListRequest() {
    // A return value of 0 means that no timer was started, and then nothing counts as armed.
    listArmed_ = listTimer_.restartOnce(kListDelayMs, &CommunityDialog::onListTimer, this) != 0;
}

void CommunityDialog::onListTimer(uint32_t /*id*/, void* self) {
    auto* dialog = static_cast<CommunityDialog*>(self);
    dialog->listArmed_ = false;
    dialog->requestList();
}

void CommunityDialog::requestList() {
    if (closing_ || client_ == nullptr) {
        return;
    }
    {
        // The worker appends to entries_ under this lock. shownEntries_ holds indexes into
        // entries_, so the two are emptied together.
        std::unique_lock<std::mutex> lock = lockResults();
        resultPane.container().setItems(nullptr, 0);
        clearResultItems(true);
        entries_.clear();
        shownEntries_.clear();
    }
    // An index outside the tabs gives no tab, and the request then goes out with an empty sort
    // key.
    const TabEntry* tab = tabBar.selectedIndex >= 0 && size_t(tabBar.selectedIndex) < tabs_.size()
                              ? tabs_[size_t(tabBar.selectedIndex)].get()
                              : nullptr;
    std::vector<uint32_t> ids;
    FavouritesDB* store = host_.favourites();
    // Only the tab of the user's own categories narrows the request to known ids. For the other
    // tabs, or without a database, the list of ids stays empty.
    if (myCategories_ && store != nullptr) {
        ids = store->communityCategoryIds();
    }
    CommunityCallbacks callbacks;
    callbacks.context = this;
    callbacks.answer = &CommunityDialog::onListAnswer;
    callbacks.error = &CommunityDialog::onTransferError;
    const std::string country = host_.countryCode(country_);
    // A result of 1 means the request is under way; only then is progress shown and this dialog
    // registered as the download pane.
    if (client_->listCategories(callbacks, query(), tab != nullptr ? tab->key : std::string(), country, ids,
                                listPath_) == 1) {
        onSearchProgress();
        host_.setDownloadPane(this);
    }
}

void CommunityDialog::onListAnswer(void* self, const char* text, size_t received) {
    auto* dialog = static_cast<CommunityDialog*>(self);
    CommunityListAnswer answer;
    // A null text means that the answer was written to listPath_ instead of being passed in
    // memory.
    if (text != nullptr) {
        answer = CommunityListAnswer::parse(std::string_view(text, received));
    } else {
        answer = CommunityListAnswer::parseFile(dialog->listPath_);
    }
    {
        std::unique_lock<std::mutex> lock = dialog->lockResults();
        // Entries are added, not replaced, because requestList has emptied the list beforehand.
        // They stay undescribed here, since describe belongs to the user-interface thread.
        for (CommunityListEntry& listed : answer.entries) {
            Entry entry;
            entry.listed = std::move(listed);
            dialog->entries_.push_back(std::move(entry));
        }
        dialog->page_ = answer.page;
        dialog->pageCount_ = answer.pageCount;
    }
    dialog->onSearchFinished();
}

// What the device knows of a listed category; runs on the user-interface
// thread, once per entry.
CommunityDialog::Entry CommunityDialog::describe(const CommunityListEntry& listed) {
    Entry entry;
    entry.listed = listed;
    // Set before the early return, so an entry is not examined again at each refill even when
    // there is no database to ask.
    entry.described = true;
    FavouritesDB* store = host_.favourites();
    if (store == nullptr || client_ == nullptr) {
        return entry;
    }
    bool equal = false;
    // Both the returned result and the equal flag must be true for the local copy to count as
    // current.
    entry.current = store->isCommunityItemCurrent(listed.serverId, listed.lastUpdate, equal) && equal;
    // An account id of 0 never matches; otherwise an entry with publisher id 0 would pass for the
    // user's own.
    entry.mine = client_->account().accountId() != 0 && listed.publisherId == client_->account().accountId();
    bool found = false;
    store->communityLocalIdByServerId(listed.serverId, found, entry.localId);
    // A local copy of the user's own category is not a download; it is recorded in localAndMine
    // instead.
    entry.downloaded = found && !entry.mine;
    entry.localAndMine = entry.localId != 0 && entry.mine;
    float rating = 0;
    entry.voted = client_->votedRating(listed.serverId, myCategories_ ? &rating : nullptr);
    if (myCategories_) {
        // On this tab the stars show the user's own vote instead of the service's average, and
        // none if there was no vote.
        entry.listed.rating = entry.voted ? rating : 0;
        if (entry.localId != 0) {
            // For a category held on the device the local count replaces the one listed by the
            // service.
            entry.listed.items = uint32_t(store->countFavouritesInCategory(entry.localId));
        }
    }
    if (entry.localId != 0) {
        entry.localLastChange = store->categoryLastChange(entry.localId);
    }
    // The user's own category is stamped when it is changed and when it is
    // published: a change soon after the publication is the publication.
    entry.upToDate = entry.mine && entry.localId != 0
                         ? entry.localLastChange <= listed.lastUpdate + kOwnChangeSlackSeconds
                         : entry.current;
    return entry;
}

// Builds a new row from a described entry; fillResults puts it into resultItems, where
// clearResultItems finds it later.
CommunityRowItem* CommunityDialog::rowFor(const Entry& entry) const {
    auto* row = new CommunityRowItem;
    row->categoryId = entry.listed.serverId;
    row->title = entry.listed.name;
    row->description = entry.listed.publisherName;
    row->downloads = int32_t(entry.listed.downloads);
    row->votes = int32_t(entry.listed.votes);
    row->rating = entry.listed.rating;
    row->size = entry.listed.totalSize;
    row->voted = entry.voted ? 1 : 0;
    // Together with voted this gives the row a green mark. Without a vote the flag has no effect
    // on the mark, which stays black.
    row->votePositive = 1;
    row->downloaded = entry.downloaded;
    row->mine = entry.mine && !entry.downloaded;
    row->upToDate = entry.upToDate;
    // The default icon is set in every case, as the row falls back to it when there is no picture
    // or the picture fails to load.
    row->iconFolder = "favorites";
    row->iconName = "default";
    FavouritesDB* store = host_.favourites();
    const std::string data = client_ != nullptr ? withSlash(client_->dataPath("")) : std::string();
    std::string image;
    // The user's own category takes its icon from the local database, and the name in the listing
    // is then not consulted.
    if (entry.mine && entry.localId != 0 && store != nullptr) {
        if (std::optional<std::string> icon = store->categoryIcon(entry.localId); icon && !icon->empty()) {
            image = data + safeBaseName(*icon);
        }
    } else if (!entry.listed.iconName.empty()) {
        // The name comes from the service: it may only name a file there.
        const std::string name = safeBaseName(entry.listed.iconName);
        // The data folder is tried before its images_favorites folder, and the first existing file
        // wins.
        for (const std::string& candidate : {data + name, data + "images_favorites/" + name}) {
            if (fileExists(candidate)) {
                image = candidate;
                break;
            }
        }
    }
    // The path from the local database has not been checked yet, so the test for existence is made
    // here for both sources.
    if (!image.empty() && fileExists(image)) {
        row->imagePath = image;
        // This is the row renderer's kOwnImageTag; with another tag it would ignore imagePath.
        row->setTag(3);
    }
    return row;
}

std::vector<NamedField> CommunityDialog::namedFields() const {
    // The field shows only inside a shown edit box.
    if (!editBox.isVisible() || !editBox.field.isVisible()) return {};
    return {{"Filter", editBox.field.text()}};
}

// Runs under the results lock.
void CommunityDialog::fillResults(bool /*queryEmpty*/) {
    // The container lets go of the old rows before they are cleared, and gets the new ones only
    // when the list is complete.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    shownEntries_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        // The database is asked once per entry; later refills reuse the stored result.
        if (!entries_[i].described) {
            entries_[i] = describe(entries_[i].listed);
        }
        resultItems.push_back(rowFor(entries_[i]));
        // Row n belongs to entries_[shownEntries_[n]], the mapping selectedEntry depends on, so a
        // row and its index must be added together.
        shownEntries_.push_back(i);
    }
    resultPane.container().setItems(&resultItems, 0);
}

// Returns a copy, so the caller can read it without holding the lock.
std::vector<CommunityDialog::Entry> CommunityDialog::entries() {
    std::unique_lock<std::mutex> lock = lockResults();
    return entries_;
}

bool CommunityDialog::selectedEntry(Entry& entry) {
    const int index = resultPane.container().selectedItem();
    std::unique_lock<std::mutex> lock = lockResults();
    // The list may have been emptied since the row was selected, so the index is checked under the
    // lock. On failure the caller's entry is left untouched.
    if (index < 0 || size_t(index) >= shownEntries_.size()) {
        return false;
    }
    entry = entries_[shownEntries_[size_t(index)]];
    return true;
}

// ---- activation

void CommunityDialog::onFirstActivate() {
    BaseSearchDialog::onFirstActivate();
    if (client_ == nullptr || !client_->available()) {
        // Without a service nothing is asked: the screen says so and goes.
        requestOnFirstActivation_ = false;
        stack_.show(new OptionPane(stack_, kOk, kOffline, [this](UIDialog* top, int /*result*/) {
            if (top == this) {
                stack_.close(this, false);
            }
        }));
        return;
    }
    // Clearing the flag makes this first request happen once.
    if (requestOnFirstActivation_) {
        requestOnFirstActivation_ = false;
        requestList();
    }
}

void CommunityDialog::setActive(bool active) {
    const uint16_t country = host_.currentCountry();
    // Coming back from the country chooser with another country, or after an import, makes the
    // shown list outdated.
    if (active && (country != country_ || refreshNeeded_)) {
        // Goes past BaseSearchDialog to its base on purpose: the list is requested right here.
        // country_ is updated before that, because requestList sends its code.
        UIDialog::setActive(active);
        country_ = country;
        refreshNeeded_ = false;
        requestList();
        return;
    }
    BaseSearchDialog::setActive(active);
}

void CommunityDialog::onConnectionEvent(int code) {
    // A download or a vote under way answers through its own pane.
    if ((code != kEventConnectionError && code != kEventAbortConnection) || state_ == kDownloadRequested ||
        state_ == kVoteSending) {
        return;
    }
    onSearchFinished();
    // A request still waiting for its delay is dropped too, so that it does not follow the failure
    // with another attempt.
    listTimer_.cancel();
    listArmed_ = false;
}

// ---- commands

void CommunityDialog::handleCommand(int code) {
    // A delayed list request does not survive a command; tabChanged arms a new one if the tab has
    // changed.
    listTimer_.cancel();
    listArmed_ = false;
    // Cases that break end at the reset to kIdle, while cases that return keep state_ or have set
    // it themselves. A new case has to choose between the two.
    switch (code) {
        case ENKey_Enter:
            activateSelected();
            return;
        case ENKey_Left:
        case ENKey_Right:
        case ENKey_Tab:
            tabChanged();
            return;
        case ENKey_Soft2:
            if (UIDialog* countries = host_.createCountryChooser(); countries != nullptr) {
                stack_.show(countries);
            }
            return;
        case ENKey_Ok:
            // The same key also confirms plain message panes; only with the vote pane open does it
            // send anything.
            if (state_ == kVotePane) {
                sendVote();
                return;
            }
            break;
        case ENKey_Yes:
            if (state_ == kDownloadRequested) {
                Entry entry;
                // If the selected row has gone in the meantime, the question ends without a
                // download and the state returns to idle.
                if (selectedEntry(entry)) {
                    download(entry, 0);
                    return;
                }
            } else if (state_ == kRegistrationQuestion) {
                // Reset by hand because the return below skips the common reset.
                state_ = kIdle;
                stack_.show(CommunityRegistrationInfoDialog::create({host_, stack_}));
                return;
            }
            break;
        case ENKey_Cancel:
            // Only a vote being sent has an upload to stop; for the other panes Cancel merely ends
            // the state.
            if (state_ == kVoteSending && client_ != nullptr) {
                client_->uploadChannel().cancel();
            }
            break;
        case ENKey_No:
            break;
        default:
            BaseSearchDialog::handleCommand(code);
            return;
    }
    state_ = kIdle;
}

void CommunityDialog::tabChanged() {
    // The same tab reported again does not load the list a second time.
    if (tabBar.selectedIndex == lastTab_) {
        return;
    }
    lastTab_ = tabBar.selectedIndex;
    // The flag steers both the ids sent by requestList and the rating and item count that describe
    // fills in.
    myCategories_ = lastTab_ >= 0 && size_t(lastTab_) < tabs_.size() && tabs_[size_t(lastTab_)]->key == kMyCategories;
    armListRequest();
}

void CommunityDialog::activateSelected() {
    Entry entry;
    if (!selectedEntry(entry)) {
        return;
    }
    // With a copy on the device there is something to update, so the menu opens. The user's own
    // category without a local copy gets the download question like one from somebody else.
    if (entry.downloaded || entry.localAndMine) {
        openActions();
        return;
    }
    // The answer comes back through handleCommand, which tells from this state that Yes means
    // download.
    state_ = kDownloadRequested;
    showCommunityPane(stack_, kYesNo, kDownloadQuestion, {entry.listed.name.c_str()}, true);
}

void CommunityDialog::openActions() {
    std::vector<PopupMenuEntry> items = {{kActionUpdate, 0, "update", true}, {kActionVote, 0, "vote", true}};
    // Sharing by message is offered only where the host can send one.
    if (host_.canSendMessages()) {
        items.push_back({kActionSms, 0, "sms", true});
    }
    stack_.show(new PopupMenu(stack_, items));
}

void CommunityDialog::onMenuItem(int commandId, uint32_t /*heldMilliseconds*/) {
    runAction(commandId);
}

void CommunityDialog::runAction(int action) {
    Entry entry;
    if (client_ == nullptr || !selectedEntry(entry)) {
        return;
    }
    // Transfers still running in the client are stopped before the chosen action starts its own.
    client_->cancelAll();
    const bool account = client_->account().hasCredentials();
    switch (action) {
        case kActionUpdate:
            // Passes the time of the last local change, whereas a first download passes 0.
            download(entry, entry.localLastChange);
            return;
        case kActionVote:
            // Ownership is tested before the account, so owners are told that they cannot vote
            // instead of being asked to register.
            if (entry.mine) {
                showCommunityPane(stack_, kOk, kOwnVote, {}, false);
            } else if (!account) {
                askRegistration();
            } else {
                float stored = 0;
                // The pane starts at the earlier vote rounded up, so a stored 3.5 opens at 4;
                // without an earlier vote it starts at 1.
                const int initial = client_->votedRating(entry.listed.serverId, &stored) ? int(std::ceil(stored)) : 1;
                state_ = kVotePane;
                // Clears the values of an earlier vote; sendVote reads what the pane's callback
                // stores here.
                voteServerId_ = 0;
                voteRating_ = 0;
                stack_.show(new CommunityVoteDialog(
                    stack_, entry.listed.serverId,
                    [this](UIDialog* top, uint32_t serverId, uint32_t rating) {
                        if (top == this) {
                            voteServerId_ = serverId;
                            voteRating_ = rating;
                        }
                    },
                    initial));
            }
            return;
        case kActionSms:
            // Sharing needs an account only for the user's own category.
            if (entry.mine && !account) {
                askRegistration();
            } else {
                host_.shareCategory(entry.listed.serverId, entry.listed.name, 0);
            }
            return;
        default:
            return;
    }
}

void CommunityDialog::askRegistration() {
    // With this state a Yes opens the registration dialog.
    state_ = kRegistrationQuestion;
    showCommunityPane(stack_, kYesNo, kRegistrationQuestion, {"<br>"}, true);
}

void CommunityDialog::closeTopPane() {
    // Closes what lies over this dialog, but never the dialog itself.
    if (stack_.top() != nullptr && stack_.top() != this) {
        stack_.close(stack_.top(), false);
    }
}

// ---- download and import

void CommunityDialog::download(const Entry& entry, uint32_t lastUpdate) {
    // From here the download reports through its own panes.
    state_ = kIdle;
    if (download_ == nullptr || !download_->start(entry.listed.serverId, lastUpdate, kPleaseWait)) {
        showCommunityPane(stack_, kOk, kDownloadRefused, {}, false);
    }
}

void CommunityDialog::showVotePane() {
    auto channel = ProgressChannel::create();
    {
        // The worker's callbacks reach the channel through voteChannel_, so it is exchanged under
        // their mutex. The pane receives its own reference to the same channel below.
        std::lock_guard<std::mutex> lock(answerMutex_);
        voteChannel_ = channel;
    }
    const std::string text = getString(kSendingVote, 6);
    auto* pane = new ProgressPane(
        stack_,
        [this](UIDialog* top, int /*result*/) {
            if (top == this) {
                // The vote has gone (or failed): the list shows it.
                state_ = kIdle;
                requestList();
            }
        },
        text.c_str(), std::move(channel), true);
    stack_.show(pane);
}

void CommunityDialog::onTransferError(void* self, int code) {
    auto* dialog = static_cast<CommunityDialog*>(self);
    // The code is stored before the flag, so handleReports finds the matching code once it sees
    // the flag.
    dialog->transferError_ = code;
    dialog->transferFailed_ = true;
    dialog->onSearchFinished();
    dialog->wake();
}

// A report of the HTTP worker is acted on by a timer of the user-interface
// thread: the dialog's own tick stops while a pane lies over it.
void CommunityDialog::wake() {
    // The destructor cancels the timer under this same mutex.
    std::lock_guard<std::mutex> lock(answerMutex_);
    reportTimer_.restartOnce(kReportDelayMs, &CommunityDialog::onReportTimer, this);
}

void CommunityDialog::onReportTimer(uint32_t /*id*/, void* self) {
    static_cast<CommunityDialog*>(self)->handleReports();
}

void CommunityDialog::handleReports() {
    // Reading and clearing in one step loses no report that arrives in between. Two failures
    // before the timer fires lead to a single pane.
    if (transferFailed_.exchange(false)) {
        const int code = transferError_.load();
        // A cancelled transfer is no error to show: startSearch, for one, cancels the old request
        // with each new filter.
        if (code != kCancelledTransfer) {
            showCommunityPane(stack_, kOk, kConnectionError, {}, false);
        }
    }
    if (voteFailed_.exchange(false)) {
        // The progress pane is closed before the message opens; the other way round, closeTopPane
        // would remove the message.
        closeTopPane();
        state_ = kIdle;
        showCommunityPane(stack_, kOk, kConnectionError, {}, false);
    }
}

void CommunityDialog::showImportResult(float value) {
    state_ = kIdle;
    FavouritesDB* store = host_.favourites();
    // A value below 100 is not a complete import, so the list is not marked for a refresh and no
    // category opens.
    if (value < 100 || store == nullptr || client_ == nullptr) {
        return;
    }
    // Makes the next setActive request the list again, so the row can show the new local copy.
    refreshNeeded_ = true;
    int32_t localId = 0;
    // The new category opens only if the database knows it under a local id other than 0.
    if (store->communityLocalId(download_->serverId(), localId) && localId != 0) {
        if (UIDialog* list = host_.createCategoryList(localId); list != nullptr) {
            stack_.show(list);
        }
    }
}

// ---- votes

void CommunityDialog::sendVote() {
    CommunityCallbacks callbacks;
    callbacks.context = this;
    callbacks.completion = &CommunityDialog::onVoteCompleted;
    callbacks.progress = &CommunityDialog::onVoteProgress;
    callbacks.error = &CommunityDialog::onVoteError;
    // Any result but 1 means that the vote was not taken on. No progress pane is opened then, and
    // the refusal is shown at once.
    if (client_ == nullptr || client_->vote(callbacks, voteServerId_, voteRating_) != 1) {
        state_ = kIdle;
        showCommunityPane(stack_, kOk, kVoteRefused, {}, false);
        return;
    }
    // From here Cancel and the destructor know that there is an upload to stop, and
    // onConnectionEvent leaves the failure to the vote's own report.
    state_ = kVoteSending;
    showVotePane();
}

void CommunityDialog::onVoteCompleted(void* self, int32_t /*localId*/) {
    auto* dialog = static_cast<CommunityDialog*>(self);
    std::lock_guard<std::mutex> lock(dialog->answerMutex_);
    if (dialog->voteChannel_) {
        // The full value is set before the end is signalled, so a pane that sees the end also
        // finds 100.
        dialog->voteChannel_->setValue(100);
        dialog->voteChannel_->setDone();
    }
}

void CommunityDialog::onVoteProgress(void* self, int /*kind*/, int percent) {
    auto* dialog = static_cast<CommunityDialog*>(self);
    std::lock_guard<std::mutex> lock(dialog->answerMutex_);
    if (dialog->voteChannel_) {
        // A reported percentage above 100 is held at 100.
        dialog->voteChannel_->setValue(float(std::min(percent, 100)));
    }
}

void CommunityDialog::onVoteError(void* self, int /*code*/) {
    auto* dialog = static_cast<CommunityDialog*>(self);
    // The code is not kept, since handleReports shows the same message for every failed vote.
    dialog->voteFailed_ = true;
    dialog->wake();
}

}  // namespace korvel
