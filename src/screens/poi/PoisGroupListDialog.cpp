/*
 * Lists POI groups from three sources and leads on to the categories or POIs of the one picked.
 * fillResults merges the search's groups, provisional ones until the first arrive, and the dynamic
 * groups read in the constructor. Picks end in openGroup, which may first put up a pane with a
 * notice or a download offer. The panes answer by sending a key code to the dialog on top, so
 * handleCommand uses the flags emergencyPending_, offerPending_ and feedRequested_ to tell an
 * answer from an ordinary key. The group in question is kept as a copy until the answer comes.
 */
#include "screens/poi/PoisGroupListDialog.h"

#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/JobProgressPane.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiRows.h"
#include "screens/poi/PoisCategoriesListDialog.h"
#include "screens/poi/PoisListDialog.h"
#include "search/MapSearchEngine.h"
#include "search/PoiVisibilityStore.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"
#include "ui/panes/DownloadPane.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace korvel {
namespace {

constexpr int kNearText = 62;
constexpr int kNoFavouritesNearText = 153;
constexpr int kEmergencyText = 236;
constexpr int kOfferText = 104;
// The download pane's text: 105 of the language tables is the route
// confirmation's title, so the feed download says what it does in 106.
constexpr int kDownloadText = 106;
constexpr int kDownloadCaption = 322;
constexpr int kImportText = 226;
// The traffic group's feed is the map screen's.
constexpr uint32_t kTrafficResource = 614;
// Favourites within 49999 world units around the point: the box's half
// width in metres as the store measures it.
constexpr uint32_t kFavouritesBoxMetres = 18519;

// Modes 5 and 6 are folded into 3 and 4 before the base class stores the mode, so the rest of the
// chain sees only the latter two.
int townMode(int mode) {
    if (mode == 5) return PoiSearchDialog::kTownDetails;
    if (mode == 6) return PoiSearchDialog::kTownNavigate;
    return mode;
}

// Favourites groups first (the larger id first), then map groups by
// their last use, latest first.
bool listedBefore(const PoiGroupRecord& a, const PoiGroupRecord& b) {
    if (a.favourites != b.favourites) return a.favourites;
    if (a.favourites) return a.groupId > b.groupId;
    return a.lastUse > b.lastUse;
}

}  // namespace

PoisGroupListDialog::PoisGroupListDialog(const PoiContext& context, int mode, PoiSearchPlace place)
    : PoiSearchDialog(context, townMode(mode), std::move(place)) {
    searchKind = kSearchLayout;
    title_ = placeTitle(kNearText);
    MapSearchEngine* engine = searchEngine();
    // Decided once for the life of the dialog. True implies that there is an engine, which is why
    // it is used below without another test. The flag stays true when web pages cannot be opened;
    // then only the dynamic groups are left out, while the right soft key still follows the flag.
    dynamicGroupsAllowed_ = engine != nullptr && openCountry() == kDynamicCountry;
    if (dynamicGroupsAllowed_ && host().canOpenWebPages()) {
        std::vector<std::unique_ptr<PoiGroupRecord>> groups;
        engine->dynamicGroups(groups);
        for (const std::unique_ptr<PoiGroupRecord>& group : groups) {
            if (group->resourceId != kTrafficResource) dynamic_.push_back(*group);
        }
    }
}

// Gives null for a mode that is not a near one. The place keeps its defaults for map (null) and
// countryId (65535), so showEmergencyNotice later has to ask the host for the map.
PoisGroupListDialog* PoisGroupListDialog::openNear(const PoiContext& context, int mode, UIDialog* callbackTarget,
                                                   UIDialog* returnDialog) {
    if (!isNearMode(mode)) return nullptr;
    PoiSearchPlace place;
    place.reference = context.host.poiReference();
    place.callbackTarget = callbackTarget;
    place.returnDialog = returnDialog;
    return new PoisGroupListDialog(context, mode, std::move(place));
}

void PoisGroupListDialog::writeRequest(MapSearchEngine& engine) {
    // The engine is idle here: the provisional groups are read once.
    if (firstFill_ && !provisionalRead_) readProvisionalGroups(engine);
    engine.setPoiFilters(kAll, kAll);
    if (isNearMode(mode())) {
        engine.setKind(kSearchPoiGroupsNear);
        engine.setAreaScope(MapSearchEngine::kScopeWholeMap);
    } else {
        engine.setKind(kSearchAreaPoiGroups);
        engine.setAreaScope(place().settlementId);
    }
}

void PoisGroupListDialog::fillResults(bool /*queryEmpty*/) {
    // The old rows are detached and cleared before groups_ is emptied, and the new groups are
    // copies, so pickRow can still use them after the search has been settled.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    groups_.clear();
    for (const SearchRecord* record : currentRecords()) {
        const auto* group = dynamic_cast<const PoiGroupRecord*>(record);
        if (group != nullptr && record->type == kResultPoiGroup) groups_.push_back(*group);
    }
    // Tested before the dynamic groups are added: they are there from the start and must not pass
    // for a first search result.
    firstFill_ = firstFill_ && groups_.empty();
    if (firstFill_) groups_.insert(groups_.end(), provisional_.begin(), provisional_.end());
    groups_.insert(groups_.end(), dynamic_.begin(), dynamic_.end());
    // With favourites groups 3 and 8 and map groups last used at 100 and 500, the order is 8, 3,
    // then the one used at 500, then the one used at 100. Rows are built from this order, so row n
    // is groups_[n - 1].
    std::stable_sort(groups_.begin(), groups_.end(), listedBefore);
    std::vector<RowItem*> rows;
    for (const PoiGroupRecord& group : groups_) rows.push_back(poiGroupRow(group, mode(), host().poiIcons()));
    showRowsAfterAll(rows);
}

void PoisGroupListDialog::readProvisionalGroups(MapSearchEngine& engine) {
    // Set first, so that a missing store is not asked again on the next request.
    provisionalRead_ = true;
    auto add = [this](uint16_t groupId, uint32_t lastUse) {
        PoiGroupRecord group;
        group.type = kResultPoiGroup;
        group.groupId = groupId;
        group.resourceId = groupId;
        group.lastUse = lastUse;
        provisional_.push_back(group);
    };
    // These near modes take their groups from the visibility store, with the last use it holds;
    // the other modes ask the engine for the groups of the settlement.
    if (mode() == kNearDetails || mode() == kNearNavigate || mode() == kNearItinerary) {
        PoiVisibilityStore* store = host().poiVisibility();
        if (store == nullptr) return;
        std::vector<PoiGroupItem> present;
        store->listGroups(present, PoiSource::MapPoi);
        for (const PoiGroupItem& item : present) add(item.groupId, item.lastUse);
        return;
    }
    // The town's own groups (none for the whole map of mode 16).
    std::vector<uint16_t> present;
    engine.groupMask(present, place().settlementId);
    for (uint16_t groupId : present) add(groupId, engine.groupLastUse(groupId));
}

void PoisGroupListDialog::onShow() {
    constexpr int kCancel = 97;
    // In the hand-over modes the right soft key downloads where feeds are.
    setPickCaptions(dynamicGroupsAllowed_ ? kDownloadCaption : kCancel);
}

// Null when nothing is selected, for row 0, which stands for every group, and for a row beyond the
// list. The pointer leads into groups_ and holds only until the next fillResults.
const PoiGroupRecord* PoisGroupListDialog::selectedGroup() {
    const int row = selectedRow();
    return row > 0 && size_t(row - 1) < groups_.size() ? &groups_[size_t(row - 1)] : nullptr;
}

void PoisGroupListDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Ok:
            // The exchange clears the flag as it tests it, so an answer is used once. With no
            // notice open the key leaves the switch and is handled as an ordinary pick command.
            // Passing false keeps openGroup from showing the notice again.
            if (!std::exchange(emergencyPending_, false)) break;
            openGroup(emergencyGroup_, false);
            return;
        case ENKey_Yes:
            if (!std::exchange(offerPending_, false)) break;
            // The answer is used up even when web pages cannot be opened; then nothing is
            // downloaded.
            if (host().canOpenWebPages()) downloadFeed();
            return;
        case ENKey_No:
            if (!std::exchange(offerPending_, false)) break;
            // The group is in offered_ by now, so openGroup does not offer the download a second
            // time; if no favourites are near, it shows the notice saying so.
            openGroup(offeredGroup_, true);
            return;
        case ENKey_Cancel:
            // The download pane's Cancel: the feed is dropped.
            if (!std::exchange(feedRequested_, false)) break;
            if (FavouritesDB* store = favourites().store(); store != nullptr) store->importDownloadedFeed();
            return;
        case ENKey_Soft2: {
            // In the hand-over modes without dynamic groups this key goes to handlePickCommand,
            // which goes back.
            if (isHandOverMode(mode()) && !dynamicGroupsAllowed_) break;
            // The right soft key offers a favourites group's feed, asked
            // again even when it was asked before.
            const PoiGroupRecord* group = selectedGroup();
            if (group != nullptr && group->favourites && host().canOpenWebPages()) {
                offerDownload(*group);
            } else {
                // With nothing selected, selectedRow gives -1 and the key picks row 0, every
                // group.
                pickRow(std::max(selectedRow(), 0));
            }
            return;
        }
        default:
            break;
    }
    handlePickCommand(code, true);
}

void PoisGroupListDialog::offerDownload(const PoiGroupRecord& group) {
    // Remembers that this group was offered, once per id, so that openGroup makes the offer by
    // itself only the first time.
    if (std::find(offered_.begin(), offered_.end(), group.groupId) == offered_.end()) offered_.push_back(group.groupId);
    constexpr int kYesNoButtons = 2;
    offerPending_ = true;
    // The answer acts on this group even when a refill moved the selection.
    offeredGroup_ = group;
    stack().show(new OptionPane(stack(), kYesNoButtons, kOfferText,
                                [](UIDialog* top, int result) {
                                    if (top != nullptr && result != 0) top->handleCommand(result);
                                },
                                {poiGroupName(group)}));
}

void PoisGroupListDialog::downloadFeed() {
    // The name is looked up by id when the answer comes; if the store no longer knows the group,
    // no request is made and feedRequested_ stays as it was.
    FavouritesDB* store = favourites().store();
    if (store == nullptr) return;
    const std::optional<std::string> name = store->groupName(offeredGroup_.groupId);
    if (!name) return;
    // feedRequested_ takes the store's answer and arms onConnectionEvent, onFeedImported and the
    // Cancel key. The callback captures the stack and not this dialog, so it does not depend on
    // the list still being open when the job arrives; the stack must outlive the request.
    feedRequested_ = store->requestDynamicFeed(
        *name, kDynamicCountry, place().placeName, 0, 0, 0,
        [stack = &stack()](std::shared_ptr<ProgressJob> job) { showImportProgress(*stack, std::move(job)); });
}

// The feed's import runs on the boot thread behind this pane; its Cancel
// drops the feed, its OK at the end opens the group on what it brought.
void PoisGroupListDialog::showImportProgress(DialogStack& stack, std::shared_ptr<ProgressJob> job) {
    const std::string text = getString(kImportText, 6);
    auto* pane = new JobProgressPane(
        stack,
        [](UIDialog* top, int result) {
            if (top != nullptr && result != 0) top->handleCommand(result);
        },
        text.c_str(), std::move(job));
    // The dialog on top is looked up when the job is done; if it is not a group list, the end of
    // the import opens nothing.
    pane->onDone = [](UIDialog* top, float /*value*/) {
        if (auto* list = dynamic_cast<PoisGroupListDialog*>(top); list != nullptr) list->onFeedImported();
    };
    stack.show(pane);
}

void PoisGroupListDialog::onConnectionEvent(int code) {
    FavouritesDB* store = favourites().store();
    // The download pane appears only for the connection result of a feed asked for here, while
    // this list is on top and the store still has the feed pending. On top matters because the
    // pane sends its result to whichever dialog is uppermost.
    if (code != kEventConnectionResult || !feedRequested_ || stack().top() != this || store == nullptr ||
        !store->feedPending())
        return;
    stack().show(new DownloadPane(stack(), kDownloadText, [](UIDialog* top, int result) {
        if (top != nullptr && result != 0) top->handleCommand(result);
    }));
}

void PoisGroupListDialog::onFeedImported() {
    // Opens the group once per request; after Cancel has cleared the flag, a late end of the
    // import does nothing.
    if (!std::exchange(feedRequested_, false)) return;
    openGroup(offeredGroup_, true);
}

// True means that the notice is up and the caller must stop; OK then resumes through
// handleCommand. False, when no map is found or its info does not flag emergency POIs, lets the
// caller open the group at once. The place's own map goes before the one the host finds for the
// country.
bool PoisGroupListDialog::showEmergencyNotice(const PoiGroupRecord& group) {
    const MapEntry* entry = place().map == nullptr ? host().searchMap(place().countryId) : nullptr;
    const MapFile* map = place().map != nullptr ? place().map : entry != nullptr ? entry->mapFile.get() : nullptr;
    if (map == nullptr || !map->info().present || !map->info().emergencyPois) return false;
    constexpr int kOkButtons = 1;
    emergencyPending_ = true;
    // Copied because group may refer to an element of groups_, which a refill clears while the
    // notice is open.
    emergencyGroup_ = group;
    stack().show(new OptionPane(stack(), kOkButtons, kEmergencyText,
                                [](UIDialog* top, int result) {
                                    if (top != nullptr && result != 0) top->handleCommand(result);
                                },
                                {"<br>", "<br>"}));
    return true;
}

void PoisGroupListDialog::pickRow(int row) {
    // The search is stopped before the next screen is made, for row 0 as well as for a single
    // group.
    settleSearch();
    if (row == 0) {
        showNext(new PoisListDialog(context(), mode(), place(), kAll, kAll, false, title_));
        return;
    }
    if (size_t(row - 1) < groups_.size()) openGroup(groups_[size_t(row - 1)]);
}

// A map group leads to its categories. A favourites group depends on how many of its categories
// have favourites in the box around the reference point: one opens its POIs directly, several open
// the category list, and none leads to the download offer or, if that was made before or web pages
// cannot be opened, to a notice.
void PoisGroupListDialog::openGroup(const PoiGroupRecord& group, bool picking) {
    const std::string title = title_ + " > " + poiGroupName(group);
    if (!group.favourites) {
        // Returns before the last use is written, so a group whose notice is never confirmed does
        // not move up in the list.
        if (picking && group.groupId == MapSearchEngine::kEmergencyGroup && showEmergencyNotice(group)) return;
        // The group moves up in the lists by its last use.
        if (PoiVisibilityStore* store = host().poiVisibility(); store != nullptr) {
            store->setGroupLastUse(group.groupId, uint32_t(std::time(nullptr)));
        }
        showNext(new PoisCategoriesListDialog(context(), mode(), place(), group.groupId, false, title));
        return;
    }
    FavouritesDB* store = favourites().store();
    // Without a store the list is empty and is treated like a group with no favourites near.
    const std::vector<int32_t> categories =
        store != nullptr ? store->categoriesWithFavouritesInBox(group.groupId, place().reference.x, place().reference.y,
                                                                kFavouritesBoxMetres)
                         : std::vector<int32_t>{};
    if (categories.size() == 1) {
        showNext(new PoisListDialog(context(), mode(), place(), group.groupId, uint16_t(categories[0]), true, title));
    } else if (categories.size() > 1) {
        showNext(new PoisCategoriesListDialog(context(), mode(), place(), group.groupId, true, title));
    } else if (host().canOpenWebPages() &&
               std::find(offered_.begin(), offered_.end(), group.groupId) == offered_.end()) {
        offerDownload(group);
    } else {
        constexpr int kOkButtons = 1;
        stack().show(new OptionPane(stack(), kOkButtons, kNoFavouritesNearText, nullptr));
    }
}

}  // namespace korvel
