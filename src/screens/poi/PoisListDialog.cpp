/*
 * Runs one POI search and turns its records into a capped, sorted list of rows, then acts on the
 * row the user picks. writeRequest() sets up the search, and fillResults() rebuilds results_ and
 * the rows from the records found so far. Enter copies the selected record and passes it to
 * pick(), where the mode decides between handing it over, navigating to it and showing its
 * details. Rows and results_ share one index, which getFocusedPosition() and handleCommand() both
 * rely on.
 */
#include "screens/poi/PoisListDialog.h"

#include "core/text/LanguageTable.h"
#include "favourites/FavouriteRecord.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/MapFile.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/PlaceReceiver.h"
#include "screens/poi/MapPoiRecord.h"
#include "screens/poi/PoiDetailDialog.h"
#include "screens/poi/PoiRows.h"
#include "search/MapSearchEngine.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"

namespace korvel {

PoisListDialog::PoisListDialog(const PoiContext& context, int mode, PoiSearchPlace place, uint16_t groupId,
                               uint16_t categoryId, bool favourites, std::string title)
    : PoiSearchDialog(context, mode, std::move(place)),
      groupId_(groupId),
      categoryId_(categoryId),
      favourites_(favourites) {
    searchKind = kSearchLayout;
    title_ = std::move(title);
}

void PoisListDialog::writeRequest(MapSearchEngine& engine) {
    engine.setPoiFilters(groupId_, categoryId_, favourites_, favourites_);
    // Near modes search the whole map, while town modes limit the search to the settlement in
    // place().
    if (isNearMode(mode())) {
        engine.setKind(kSearchPoisNear);
        engine.setAreaScope(MapSearchEngine::kScopeWholeMap);
    } else {
        engine.setKind(kSearchAreaPois);
        engine.setAreaScope(place().settlementId);
    }
}

void PoisListDialog::fillResults(bool /*queryEmpty*/) {
    // The pane holds a pointer to resultItems, so it is detached before the rows are cleared and
    // gets them back only once they are rebuilt.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    // The records arrive in the worker's order; the cap sees them in that
    // order at every fill, so a refill keeps the same 40.
    cap_.reset();
    for (const SearchRecord* record : currentRecords()) cap_.offer(*record);
    results_ = cap_.sorted();
    const PoiRowStyle style{host().poiIcons(), favourites().distanceUnits(), favourites().rightToLeft()};
    // Rows are added in the order of results_, so row i stands for results_[i]; sorting or
    // filtering one without the other would make a pick act on the wrong POI.
    for (const PoiRecord& poi : results_) resultItems.push_back(poiResultRow(poi, mode(), style));
    resultPane.container().setItems(&resultItems, 0);
}

UIPoint PoisListDialog::getFocusedPosition() const {
    const int index = const_cast<PoisListDialog*>(this)->selectedRow();
    // With no selected row, or an index beyond the current results, both coordinates are
    // kUnsetCoordinate, so callers must test for that before using the point.
    if (index < 0 || size_t(index) >= results_.size()) return {kUnsetCoordinate, kUnsetCoordinate};
    return {results_[size_t(index)].x, results_[size_t(index)].y};
}

void PoisListDialog::onShow() {
    BaseSearchDialog::onShow();
    constexpr int kNavigate = 52, kCancel = 97, kCancelNarrow = 82, kMap = 84;
    int caption = kMap;
    if (mode() == kTownNavigate || mode() == kNearNavigate) {
        caption = kNavigate;
    } else if (isItineraryMode(mode()) || isHandOverMode(mode())) {
        // Only a width greater than the height counts as landscape: 800 by 480 takes text 97,
        // while 480 by 800 and a square screen take text 82.
        const bool landscape = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
        caption = landscape ? kCancel : kCancelNarrow;
    }
    bottomBar.setRightCaption(presentString(caption, 6).c_str());
}

void PoisListDialog::handleCommand(int code) {
    if (code == ENKey_Soft2 && (isItineraryMode(mode()) || isHandOverMode(mode()))) {
        // Hand-over modes go straight back without trying the itinerary; itinerary modes go back
        // only when returnToItinerary() reports false.
        if (isHandOverMode(mode()) || !returnToItinerary()) goBack();
        return;
    }
    if (code != ENKey_Enter) {
        BaseSearchDialog::handleCommand(code);
        return;
    }
    const int index = selectedRow();
    if (index < 0 || size_t(index) >= results_.size()) {
        // Enter without a usable row acts as the right soft key in the navigate modes and does
        // nothing in the others. The nested call carries a different code, so it cannot come back
        // to this branch.
        if (mode() == kTownNavigate || mode() == kNearNavigate) handleCommand(ENKey_Soft2);
        return;
    }
    // The action may close this screen: work on a copy.
    const PoiRecord poi = results_[size_t(index)];
    pick(poi);
}

void PoisListDialog::pick(const PoiRecord& poi) {
    if (isHandOverMode(mode())) {
        handOver(poi);
    } else if (mode() == kTownNavigate || mode() == kNearNavigate) {
        navigate(poi);
    } else {
        showDetails(poi);
    }
}

void PoisListDialog::handOver(const PoiRecord& poi) {
    addRecent(poi);
    UIDialog* target = place().callbackTarget;
    // The target may have been closed since this list was opened, so its pointer is looked up on
    // the stack before the cast touches the object. The list closes even when nobody received the
    // place.
    if (target != nullptr && stack().isOnStack(target)) {
        if (auto* receiver = dynamic_cast<PlaceReceiver*>(target); receiver != nullptr) {
            receiver->addPlace(poi.name, poi.x, poi.y, 0);
        }
    }
    goBack();
}

void PoisListDialog::navigate(const PoiRecord& poi) {
    addRecent(poi);
    favourites().navigateTo(MapPoint{poi.x, poi.y}, poi.name);
}

// Returns null for a favourite when there is no store or the store yields no record, and
// showDetails() then opens nothing. Only a map POI passes photos on to be filled; for a favourite
// the vector stays empty.
std::unique_ptr<FavouriteRecord> PoisListDialog::detailRecord(const PoiRecord& poi,
                                                              std::vector<uint32_t>& photos) const {
    if (poi.isFavourite) {
        FavouritesDB* store = favourites().store();
        return store != nullptr ? store->getFavourite(poi.favouriteId) : nullptr;
    }
    return makeMapPoiRecord(
        {poi.map, poi.recordOffset, poi.categoryId, poi.name, MapPoint{poi.x, poi.y}, poi.address.value_or("")},
        host().poiIcons(), &photos);
}

void PoisListDialog::showDetails(const PoiRecord& poi) {
    settleSearch();
    std::vector<uint32_t> photos;
    std::unique_ptr<FavouriteRecord> record = detailRecord(poi, photos);
    if (record == nullptr) return;
    showNext(new PoiDetailDialog(context(), mode(), std::move(record), poi.country, poi.map, std::move(photos)));
}

void PoisListDialog::addRecent(const PoiRecord& poi) const {
    // handOver() and navigate() call this in every mode, so this test is what keeps near picks out
    // of the recent destinations.
    if (isNearMode(mode())) return;
    RecentDestination destination;
    destination.type = poi.isFavourite ? kRecentDynamicPoint : kRecentPoi;
    // The meaning of id follows type: a favourite's own id, or the record offset of a map POI. The
    // two must be set from the same test.
    destination.id = poi.isFavourite ? uint32_t(poi.favouriteId) : poi.recordOffset;
    destination.x = poi.x;
    destination.y = poi.y;
    destination.text = poi.name;
    destination.icon = poi.iconName.empty() ? categoryIconName(host().poiIcons(), poi.categoryId) : poi.iconName;
    destination.countryCode = poi.country;
    // 65535 remains for a map POI, and for a favourite when there is no store to ask for its
    // group.
    destination.groupId = 65535;
    if (FavouritesDB* store = favourites().store(); poi.isFavourite && store != nullptr) {
        destination.groupId = uint32_t(store->categoryGroupId(poi.categoryId));
    }
    if (poi.map != nullptr) destination.mapName = poi.map->path();
    favourites().addRecent(destination);
}

}  // namespace korvel
