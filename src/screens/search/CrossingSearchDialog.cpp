/*
 * Finds the streets that cross one given street and turns the chosen row into a place.
 * writeRequest asks the engine for the crossings of the street's element, and collect turns the
 * records into sorted rows, with the street itself on top while nothing is typed. pick and
 * focusedPlace both go through record, which stores the recent destinations and returns the
 * position. The copy in street_ supplies the country, town and name used along the way.
 */
#include "screens/search/CrossingSearchDialog.h"

#include "mapdata/MapFile.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "search/MapSearchEngine.h"
#include "ui/lists/ListItem.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kCrossingHint = 157;

}  // namespace

CrossingSearchDialog::CrossingSearchDialog(const SearchContext& context, uint32_t mode, const Street& street,
                                           UIDialog* callbackTarget, UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog), street_(street) {
    searchKind = 9;
    context.host.attachCountry(street.country);
}

// The right caption is text 84 unless the mode changes it: 52 to navigate, and for the itinerary
// or a location 97 on a screen wider than high, else 82.
void CrossingSearchDialog::onShow() {
    BaseSearchDialog::onShow();
    const bool wide = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    int right = 84;
    if (searchMode_ == kNavigateMode) right = 52;
    if (searchMode_ == kItineraryMode || searchMode_ == kLocationMode) right = wide ? 97 : 82;
    bottomBar.setRightCaption(searchText(right).c_str());
    editBox.field.hint = "< " + searchText(kCrossingHint) + " >";
}

// Returns false without touching the engine when either the engine or the street has no map. The
// typed words are not set here, just the street's element.
bool CrossingSearchDialog::writeRequest(MapSearchEngine& engine) {
    if (engine.map() == nullptr || street_.map == nullptr) return false;
    engine.reset();
    engine.setKind(kSearchCrossings);
    engine.setStreetElement(street_.streetId);
    return true;
}

void CrossingSearchDialog::collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) {
    Entry crossing;
    for (const SearchRecord* record : records) {
        if (entryOf(record, kResultCrossing, street_.country, crossing)) entries_.push_back(crossing);
    }
    // Names compare byte by byte, so capitals come before small letters, unlike an order that
    // ignores case.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    if (!queryEmpty) return;
    // Inserted after the sort, so the street's row stays first whatever its name.
    entries_.insert(entries_.begin(), streetRowEntry(street_));
}

void CrossingSearchDialog::fillRow(RowItem& row, const Entry& entry) const {
    fillStreetOrNamedRow(row, entry);
}

// The type is the caller's choice, because the same street is stored in different roles and also
// serves as the base of a crossing's record.
RecentDestination CrossingSearchDialog::streetRecent(int32_t type) const {
    RecentDestination destination;
    destination.type = type;
    destination.id = street_.streetId;
    destination.countryCode = street_.country;
    destination.areaId = street_.townArea;
    destination.settlementId = street_.townId;
    destination.x = street_.position.x;
    destination.y = street_.position.y;
    destination.text = street_.name;
    if (street_.map != nullptr) setRecentMap(search(), destination, *street_.map);
    return destination;
}

// Anything but a crossing counts as the street and yields its position. A crossing without a map
// yields the unset point and records nothing. A street without a name is left out of the recents,
// though its crossing is still added.
MapPoint CrossingSearchDialog::record(const Entry& entry) {
    if (entry.type != kResultCrossing) {
        if (!street_.name.empty()) addRecent(streetRecent(kRecentStreet));
        return street_.position;
    }
    if (entry.map == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    if (!street_.name.empty()) addRecent(streetRecent(kRecentStreetByCrossing));
    const MapPoint at = entry.map->readElementEndPoint(entry.element, entry.node);
    // Starts as a copy of the street's record, so country, area and town carry over while the id,
    // point, text and map become the crossing's own.
    RecentDestination crossing = streetRecent(kRecentCrossing);
    crossing.id = entry.id;
    crossing.x = at.x;
    crossing.y = at.y;
    crossing.text = entry.name;
    setRecentMap(search(), crossing, *entry.map);
    addRecent(crossing);
    return at;
}

// The town is looked up when the street has a map and a town id. Delft and Markt give "Delft,
// Markt"; an empty town name leaves "Markt".
std::string CrossingSearchDialog::destinationName() const {
    std::string town;
    uint32_t main = 0;
    if (street_.map != nullptr && street_.townId != 0) street_.map->readNameRecord(street_.townId, town, main);
    return town.empty() ? street_.name : town + ", " + street_.name;
}

// The crossing's own name is passed on in location mode alone. The other modes name the street,
// with its town in front when navigating.
void CrossingSearchDialog::pick(const Entry& entry) {
    const MapPoint at = record(entry);
    if (searchMode_ == kLocationMode) {
        finish(at, entry.type == kResultCrossing ? entry.name : street_.name, kItemScale);
        return;
    }
    finish(at, searchMode_ == kNavigateMode ? destinationName() : street_.name, kItemScale);
}

// Asking for the focused place also records it among the recents, and the name returned is the
// street's even when a crossing is selected.
MapPoint CrossingSearchDialog::focusedPlace(std::string& name) {
    const Entry* entry = selectedEntry();
    name = street_.name;
    if (entry == nullptr) return record(Entry{});
    return record(*entry);
}

}  // namespace korvel
