/*
 * Searches the streets of one town and passes the chosen one on to the house-number or crossing
 * screen. The constructor attaches the engine to the town's country and reads the town's recent
 * streets; the destructor attaches it to the current country again. With an empty query collect()
 * shows the town and those recent streets, otherwise the sorted matches. Choosing the town itself
 * ends the search at its centre, while a street is first wrapped with its town and midpoint for
 * the next screen.
 */
#include "screens/search/StreetSearchDialog.h"

#include "core/text/DistanceText.h"
#include "core/text/RightToLeftText.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/search/CrossingSearchDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "screens/search/StreetNumberSearchDialog.h"
#include "search/RecentsDB.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/lists/ListItem.h"

#include <algorithm>
#include <tuple>

namespace korvel {
namespace {

constexpr int kTownCentreText = 156;
constexpr int kStreetHint = 154;

}  // namespace

// The point at 50 percent of the street's length. Entries made from recent streets set no element,
// so their id is used instead. Without a map both coordinates are unset, which callers have to
// test.
MapPoint streetMidpoint(const AddressSearchDialog::Entry& street) {
    if (street.map == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    return street.map->elementPointAtPercent(street.element != 0 ? street.element : street.id, 50);
}

StreetSearchDialog::StreetSearchDialog(const SearchContext& context, uint32_t mode, const Entry& town,
                                       UIDialog* callbackTarget, UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog), town_(town) {
    searchKind = 2;
    context.host.attachCountry(town.country);
    RecentsDB* recents = context.host.recents();
    if (recents != nullptr && town.map != nullptr) {
        // Read once here and reused by collect() each time the query is empty. The area index is
        // the same value that record() stores as areaId.
        recentStreets_ =
            recents->streetsInArea(town.areaIndex, town.country, town.map->path(), town.map->releaseText());
    }
}

StreetSearchDialog::~StreetSearchDialog() {
    // Undoes the constructor's attachment when the town lies in another country than the current
    // one, so the next search does not run on this town's map.
    if (MapRegistry* registry = search().registry(); registry != nullptr && registry->currentCountry != town_.country) {
        search().attachCountry(registry->currentCountry);
    }
}

void StreetSearchDialog::onShow() {
    BaseSearchDialog::onShow();
    const bool wide = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    // In these two modes the right caption depends on the screen's shape, 97 when wide and 82
    // otherwise; the remaining modes use 84.
    const bool handOver = searchMode_ == kItineraryMode || searchMode_ == kLocationMode;
    bottomBar.setRightCaption(searchText(handOver ? (wide ? 97 : 82) : 84).c_str());
    editBox.field.hint = "< " + searchText(kStreetHint) + " >";
}

bool StreetSearchDialog::writeRequest(MapSearchEngine& engine) {
    if (engine.map() == nullptr) return false;
    SearchService* worker = search().worker();
    // The reset comes before the request is filled in, so that it clears the previous request and
    // not this one.
    engine.reset();
    if (!engine.requestTownStreets(worker, town_.areaIndex)) return false;
    if (town_.map != nullptr) {
        // The town's centre becomes the request's point. A town without a map is still searched,
        // but with no point set.
        const MapPoint centre = town_.map->readNamePosition(town_.id);
        engine.setRequestPoint(centre.x, centre.y);
    }
    return true;
}

void StreetSearchDialog::collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) {
    // The search records are ignored here, and the early return keeps the rows in this order, the
    // town first, instead of sorting them.
    if (queryEmpty) {
        entries_.push_back(town_);
        MapRegistry* registry = search().registry();
        for (const RecentDestination& street : recentStreets_) {
            MapEntry* entry = registry != nullptr ? registry->findMapByCountry(uint16_t(street.countryCode)) : nullptr;
            Entry recent;
            recent.type = kResultStreet;
            // A recent street whose country has no map entry is still listed, but its null map
            // makes pick() ignore it.
            recent.map = entry != nullptr ? entry->mapFile.get() : nullptr;
            recent.country = uint16_t(street.countryCode);
            recent.name = street.text;
            recent.id = street.id;
            recent.areaIndex = street.areaId;
            entries_.push_back(recent);
        }
        return;
    }
    Entry street;
    for (const SearchRecord* record : records) {
        // The limit applies to the records in the order they arrive; the sort below arranges just
        // those that were kept.
        if (entries_.size() >= kMaxStreets) break;
        if (entryOf(record, kResultStreet, town_.country, street)) entries_.push_back(street);
    }
    // The upper 16 bits of the flags come first, then distance, then name. Flags of 0x00010000
    // give 1 and sort after 0x0000FFFF, which gives 0, however near the street is; with equal
    // upper bits 300 comes before 450. Full ties stay in order of arrival.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return std::make_tuple(a.flags >> 16, a.distance, a.name) < std::make_tuple(b.flags >> 16, b.distance, b.name);
    });
}

void StreetSearchDialog::fillRow(RowItem& row, const Entry& entry) const {
    if (entry.type == kResultPlace) {
        row.setText(searchText(kTownCentreText).c_str());
        row.setExtraText(entry.name.c_str());
        return;
    }
    row.setText(entry.name.c_str());
    const std::string units = toolkitEnvironment().distanceUnits();
    if (entry.area.empty()) {
        // Recent streets carry no distance.
        if (entry.distance != 0) row.setExtraText(formatDistanceByUnits(float(entry.distance), 2, 0, units).c_str());
        return;
    }
    // A right-to-left setting or country is not enough to turn the text round: the area name must
    // contain such letters too. An area in Latin letters therefore keeps the distance in front,
    // and a right-to-left one is followed by it.
    const bool rightToLeft =
        hasFlag(kFlagRightToLeft) || entry.country == 104 || entry.country == 101 || entry.country == 64;
    if (rightToLeft && hasRightToLeftText(entry.area)) {
        row.setExtraText((entry.area + " ," + formatDistanceByUnits(float(entry.distance), 2, 1, units)).c_str());
    } else {
        row.setExtraText((formatDistanceByUnits(float(entry.distance), 2, 0, units) + ", " + entry.area).c_str());
    }
}

// Files towns and streets alike under this town's map, area and id; the type tells them apart.
// Without the town's map nothing is recorded.
void StreetSearchDialog::record(int32_t type, uint32_t id, const std::string& name, MapPoint position) {
    if (town_.map == nullptr) return;
    RecentDestination destination;
    destination.type = type;
    destination.id = id;
    destination.countryCode = town_.country;
    destination.areaId = town_.areaIndex;
    destination.settlementId = town_.id;
    destination.x = position.x;
    destination.y = position.y;
    destination.text = name;
    setRecentMap(search(), destination, *town_.map);
    addRecent(destination);
}

void StreetSearchDialog::pick(const Entry& entry) {
    if (entry.type == kResultPlace) {
        if (town_.map == nullptr) return;
        const MapPoint position = town_.map->readNamePosition(town_.id);
        // A town without a known centre cannot be a destination, so the screen stays open and
        // nothing is recorded.
        if (position.x == MapSearchEngine::kUnsetPoint || position.y == MapSearchEngine::kUnsetPoint) return;
        record(kRecentTown, town_.id, town_.name, position);
        finish(position, town_.name, kTownScale);
        return;
    }
    if (entry.map == nullptr) return;
    // The values follow the order of Street's fields. Town id, area and street id are all 32-bit
    // numbers, so the compiler would not notice two of them swapped.
    StreetNumberSearchDialog::Street street{entry.map, entry.country,         town_.id,  town_.areaIndex,
                                            entry.id,  streetMidpoint(entry), entry.name};
    // This asks about the map as a whole. Whether this one street has numbers is checked by the
    // next screen, which moves on to the crossings if it has none.
    if (entry.map->hasHouseNumbers()) {
        push(new StreetNumberSearchDialog(context(), searchMode_, street, kRecentStreet, callbackTarget_,
                                          returnDialog_));
    } else {
        push(new CrossingSearchDialog(context(), searchMode_, street, callbackTarget_, returnDialog_));
    }
}

// Gives the focused row's place without ending the search, and records it as a recent destination
// on the way. With no row focused, or no town map, the name is left untouched and the point is
// unset.
MapPoint StreetSearchDialog::focusedPlace(std::string& name) {
    const Entry* entry = selectedEntry();
    if (entry == nullptr || town_.map == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    if (entry->type == kResultPlace) {
        const MapPoint position = town_.map->readNamePosition(town_.id);
        name = town_.name;
        record(kRecentTown, town_.id, town_.name, position);
        return position;
    }
    const MapPoint position = streetMidpoint(*entry);
    name = entry->name;
    record(kRecentStreet, entry->id, entry->name, position);
    return position;
}

}  // namespace korvel
