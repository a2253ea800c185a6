#include "screens/poi/PoisGroupListDialog.h"

#include "core/text/LanguageTable.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiRows.h"
#include "screens/poi/PoisCategoriesListDialog.h"
#include "screens/poi/PoisListDialog.h"
#include "search/MapSearchEngine.h"
#include "search/PoiVisibilityStore.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>
#include <ctime>

namespace korvel {
namespace {

constexpr int kNearText = 62;
constexpr int kNoFavouritesNearText = 153;
constexpr int kEmergencyText = 236;
// Favourites within 49999 world units around the point: the box's half
// width in metres as the store measures it.
constexpr uint32_t kFavouritesBoxMetres = 18519;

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

PoisGroupListDialog::PoisGroupListDialog(int mode, PoiSearchPlace place)
    : PoiSearchDialog(townMode(mode), std::move(place)) {
    searchKind = kSearchLayout;
    title_ = placeTitle(kNearText);
}

PoisGroupListDialog* PoisGroupListDialog::openNear(int mode, UIDialog* callbackTarget, UIDialog* returnDialog) {
    if (!isNearMode(mode)) return nullptr;
    PoiSearchPlace place;
    place.reference = poiHost().poiReference();
    place.callbackTarget = callbackTarget;
    place.returnDialog = returnDialog;
    return new PoisGroupListDialog(mode, std::move(place));
}

void PoisGroupListDialog::writeRequest(MapSearchEngine& engine) {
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
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    groups_.clear();
    for (const SearchRecord* record : currentRecords()) {
        const auto* group = dynamic_cast<const PoiGroupRecord*>(record);
        if (group != nullptr && record->type == kResultPoiGroup) groups_.push_back(*group);
    }
    firstFill_ = firstFill_ && groups_.empty();
    if (firstFill_) addProvisionalGroups();
    std::stable_sort(groups_.begin(), groups_.end(), listedBefore);
    std::vector<RowItem*> rows;
    for (const PoiGroupRecord& group : groups_) rows.push_back(poiGroupRow(group, mode()));
    showRowsAfterAll(rows);
}

void PoisGroupListDialog::addProvisionalGroups() {
    PoiVisibilityStore* store = poiHost().poiVisibility();
    if (store == nullptr || (mode() != kNearDetails && mode() != kNearNavigate && mode() != kNearItinerary)) return;
    std::vector<PoiGroupItem> present;
    store->listGroups(present, PoiSource::MapPoi);
    for (const PoiGroupItem& item : present) {
        PoiGroupRecord group;
        group.type = kResultPoiGroup;
        group.groupId = item.groupId;
        group.lastUse = item.lastUse;
        group.resourceId = item.resourceId;
        groups_.push_back(group);
    }
}

void PoisGroupListDialog::onShow() {
    constexpr int kCancel = 97;
    setPickCaptions(kCancel);
}

void PoisGroupListDialog::handleCommand(int code) {
    if (code == ENKey_Ok && emergencyPending_) {
        emergencyPending_ = false;
        const int row = selectedRow();
        if (row > 0 && size_t(row - 1) < groups_.size()) openGroup(groups_[size_t(row - 1)], false);
        return;
    }
    handlePickCommand(code, true);
}

bool PoisGroupListDialog::showEmergencyNotice() {
    const MapEntry* entry = place().map == nullptr ? poiHost().searchMap(place().countryId) : nullptr;
    const MapFile* map = place().map != nullptr ? place().map : entry != nullptr ? entry->mapFile.get() : nullptr;
    DialogStack* stack = DialogStack::current();
    if (map == nullptr || !map->info().present || !map->info().emergencyPois || stack == nullptr) return false;
    constexpr int kOkButtons = 1;
    emergencyPending_ = true;
    stack->show(new OptionPane(*stack, kOkButtons, kEmergencyText,
                               [](UIDialog* top, int result) {
                                   if (top != nullptr && result != 0) top->handleCommand(result);
                               },
                               {"<br>", "<br>"}));
    return true;
}

void PoisGroupListDialog::pickRow(int row) {
    settleSearch();
    if (row == 0) {
        showNext(new PoisListDialog(mode(), place(), kAll, kAll, false, title_));
        return;
    }
    if (size_t(row - 1) < groups_.size()) openGroup(groups_[size_t(row - 1)]);
}

void PoisGroupListDialog::openGroup(const PoiGroupRecord& group, bool picking) {
    const std::string title = title_ + " > " + poiGroupName(group);
    if (!group.favourites) {
        if (picking && group.groupId == MapSearchEngine::kEmergencyGroup && showEmergencyNotice()) return;
        // The group moves up in the lists by its last use.
        if (PoiVisibilityStore* store = poiHost().poiVisibility(); store != nullptr) {
            store->setGroupLastUse(group.groupId, uint32_t(std::time(nullptr)));
        }
        showNext(new PoisCategoriesListDialog(mode(), place(), group.groupId, false, title));
        return;
    }
    FavouritesDB* store = favouritesHost().store();
    const std::vector<int32_t> categories =
        store != nullptr ? store->categoriesWithFavouritesInBox(group.groupId, place().reference.x, place().reference.y,
                                                                kFavouritesBoxMetres)
                         : std::vector<int32_t>{};
    if (categories.size() == 1) {
        showNext(new PoisListDialog(mode(), place(), group.groupId, uint16_t(categories[0]), true, title));
    } else if (categories.size() > 1) {
        showNext(new PoisCategoriesListDialog(mode(), place(), group.groupId, true, title));
    } else {
        constexpr int kOkButtons = 1;
        if (DialogStack* stack = DialogStack::current(); stack != nullptr) {
            stack->show(new OptionPane(*stack, kOkButtons, kNoFavouritesNearText, nullptr));
        }
    }
}

}  // namespace korvel
