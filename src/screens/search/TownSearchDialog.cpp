/*
 * Runs the town step of an address search for one country and state at a time. takeCountry() fixes
 * both codes and loads the matching recent towns, and layout() repeats this when the search has
 * moved to another country or state. Results arrive in collect(), which keeps the towns with the
 * lowest place classes, then sorts them for typed words or adds recent towns for an empty field. A
 * chosen town leaves through pick(), to the street search or, in the places modes, to the
 * point-of-interest groups.
 */
#include "screens/search/TownSearchDialog.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/ScreenId.h"
#include "screens/poi/PoisGroupListDialog.h"
#include "screens/search/CountriesDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "screens/search/StreetSearchDialog.h"
#include "search/MapSearchEngine.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kTownHint = 21;
// Whether the state's area ranges hold a town's area.
bool stateHoldsArea(const MapStateList& states, uint16_t state, uint16_t country, uint32_t area) {
    // Only the low 16 bits of an entry's id are compared with the state code. Both ends of a range
    // count as inside, and a state with no matching entry holds no area.
    for (const auto& entry : states.entries()) {
        if ((entry->id & 0xFFFF) != state) continue;
        for (const StateRange& range : entry->ranges) {
            if (range.country == country && area >= range.firstArea && area <= range.lastArea) return true;
        }
    }
    return false;
}

}  // namespace

TownSearchDialog::TownSearchDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget,
                                   UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog) {
    searchKind = 1;
    // Read once, so that the caption set in onShow() and the key taken in handleCommand() agree
    // for the life of the screen.
    countryKey_ = toolkitEnvironment().softKeyboardDisabled();
    takeCountry();
}

uint16_t TownSearchDialog::searchCountry(uint16_t country) {
    // 247 and 253 both become 226, while 246 and 254 come back unchanged. countryCode_ holds the
    // folded code, so a raw code must pass through here before it is compared with it.
    return country >= 247 && country <= 253 ? 226 : country;
}

void TownSearchDialog::takeCountry() {
    MapRegistry* registry = search().registry();
    // Cleared before the early returns, so that a missing registry or recents store leaves no
    // towns of the previous country behind.
    recentTowns_.clear();
    if (registry == nullptr) return;
    countryCode_ = searchCountry(search().currentCountry());
    stateCode_ = search().currentState();
    search().attachCountry(countryCode_);
    RecentsDB* recents = search().recents();
    if (recents == nullptr) return;
    std::vector<CountryMapRecord> countries;
    registry->collectCountries(countries);
    std::vector<RecentMap> maps;
    for (const CountryMapRecord& country : countries) {
        // With countryCode_ at 226 a map of code 250 is taken too. The record made from it keeps
        // the unfolded 250.
        if (searchCountry(uint16_t(country.country)) != countryCode_) continue;
        maps.push_back(RecentMap{country.country, country.path, country.releaseText});
    }
    if (!maps.empty()) recentTowns_ = recents->settlementsByType(maps, kRecentTownLimit);
}

void TownSearchDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Another country chosen meanwhile: its towns, from an empty field.
    if (searchCountry(search().currentCountry()) != countryCode_ || search().currentState() != stateCode_) {
        editBox.field.setText("");
        // Has to run before showHint(), which looks up the state's name by the stateCode_ set
        // here.
        takeCountry();
        showHint();
    }
    BaseSearchDialog::layout(rect, canvas);
}

void TownSearchDialog::onShow() {
    BaseSearchDialog::onShow();
    const bool wide = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    const bool handOver = searchMode_ >= kItineraryMode;
    // The country key's caption goes before the others. Without that key, modes from
    // kItineraryMode up take 97 on a screen wider than high and 82 otherwise, and lower modes take
    // 84.
    const int right = countryKey_ ? CountriesDialog::kTitleText : handOver ? (wide ? 97 : 82) : 84;
    bottomBar.setRightCaption(searchText(right).c_str());
    showHint();
}

void TownSearchDialog::showHint() {
    // The plain hint is set first and stays when there is no state, no worker or no entry for the
    // state's code.
    editBox.field.hint = "< " + searchText(kTownHint) + " >";
    if (stateCode_ == kNoState || search().worker() == nullptr) return;
    for (const auto& state : search().worker()->engine().states().entries()) {
        if ((state->id & 0xFFFF) != stateCode_) continue;
        editBox.field.hint = "< " + searchText(kTownHint) + " (" + state->name + ") >";
        return;
    }
}

void TownSearchDialog::handleCommand(int code) {
    // The flag in the field, or the Country key where there is no keyboard.
    if (code == ENKey_Soft4 || (code == ENKey_Soft2 && countryKey_)) {
        push(new CountriesDialog(context(), searchMode_, kTownSearchDialog));
        return;
    }
    AddressSearchDialog::handleCommand(code);
}

bool TownSearchDialog::writeRequest(MapSearchEngine& engine) {
    if (engine.map() == nullptr) return false;
    engine.reset();
    engine.setKind(kSearchTowns);
    return true;
}

std::vector<AddressSearchDialog::Entry> TownSearchDialog::keepMostImportant(const std::vector<Entry>& towns,
                                                                            size_t limit) {
    std::vector<Entry> held;
    size_t worst = 0;
    auto findWorst = [&held] {
        size_t at = 0;
        for (size_t k = 1; k < held.size(); ++k) {
            // The strict comparison makes the first of several equally unimportant towns the one
            // to be replaced.
            if (held[k].placeClass > held[at].placeClass) at = k;
        }
        return at;
    };
    for (const Entry& town : towns) {
        if (held.size() < limit) {
            held.push_back(town);
            // The limit check below matters for a limit of 0, where held stays empty and
            // held[worst] would read past its end.
            worst = findWorst();
        } else if (limit > 0 && town.placeClass < held[worst].placeClass) {
            // The newcomer takes the slot of the town it drops. With a limit of 2 and classes 5,
            // 3, 4, the list is 5, 3 until 4 replaces 5 and leaves 4, 3.
            held[worst] = town;
            worst = findWorst();
        }
    }
    return held;
}

void TownSearchDialog::collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) {
    std::vector<Entry> towns;
    Entry town;
    for (const SearchRecord* record : records) {
        if (entryOf(record, kResultPlace, countryCode_, town)) towns.push_back(town);
    }
    entries_ = keepMostImportant(towns, kMaxTowns);
    if (!queryEmpty) {
        // Class decides before name, so a town of class 2 stands above one of class 3 whatever
        // their names. Equal pairs keep the order they came in.
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.placeClass != b.placeClass ? a.placeClass < b.placeClass : a.name < b.name;
        });
        return;
    }
    MapRegistry* registry = search().registry();
    SearchService* worker = search().worker();
    for (const RecentSettlement& town : recentTowns_) {
        const bool held = std::any_of(entries_.begin(), entries_.end(), [&town](const Entry& e) {
            return e.id == town.settlementId && e.areaIndex == town.areaId;
        });
        if (held) break;
        if (stateCode_ != kNoState && worker != nullptr) {
            // With a state chosen, a recent town outside the state's area ranges is passed over.
            // The test is skipped when there is no worker to supply the ranges.
            if (!stateHoldsArea(worker->engine().states(), stateCode_, town.countryCode, town.areaId)) continue;
        }
        MapEntry* entry = registry != nullptr ? registry->findMapByCountry(town.countryCode) : nullptr;
        if (entry == nullptr || !entry->mapFile) continue;
        std::string name;
        uint32_t main = 0;
        entry->mapFile->readNameRecord(town.settlementId, name, main);
        // The caption comes from the map's own name record, so a recent town whose id yields no
        // name there is left out.
        if (name.empty()) continue;
        std::string area;
        if (worker != nullptr) worker->engine().describeArea(town.areaId, area);
        // The entry only borrows the map file through a bare pointer, so the map entry must keep
        // the file as long as entries_ is in use.
        entries_.push_back(Entry{SearchResultFields{.id = town.settlementId, .areaIndex = town.areaId}, kResultPlace,
                                 entry->mapFile.get(), town.countryCode, name, area, 0, 0});
    }
}

void TownSearchDialog::recordTown(const Entry& town, MapPoint position) {
    if (town.map == nullptr) return;
    RecentDestination destination;
    destination.type = kRecentTown;
    destination.countryCode = town.country;
    destination.id = town.id;
    destination.x = position.x;
    destination.y = position.y;
    destination.areaId = town.areaIndex;
    // A town is its own settlement, so both id fields carry the same number.
    destination.settlementId = town.id;
    destination.text = town.name;
    setRecentMap(search(), destination, *town.map);
    addRecent(destination);
}

void TownSearchDialog::pick(const Entry& entry) {
    if (entry.map == nullptr) return;
    if (searchMode_ == kPlacesShowMode || searchMode_ == kPlacesNavigateMode || searchMode_ == kPlacesItineraryMode ||
        searchMode_ == kPlacesLocationMode) {
        // The places of a town are the point-of-interest screens' work.
        const MapPoint position = entry.map->readNamePosition(entry.id);
        // The town is recorded here because this way skips the street search. The street branch
        // below records nothing itself.
        recordTown(entry, position);
        const PoiSearchPlace town{position,        entry.name,   entry.map, entry.country, int32_t(entry.areaIndex),
                                  callbackTarget_, returnDialog_};
        push(new PoisGroupListDialog({search().poi(), search().favourites(), context().stack}, int(searchMode_), town));
        return;
    }
    push(new StreetSearchDialog(context(), searchMode_, entry, callbackTarget_, returnDialog_));
}

MapPoint TownSearchDialog::focusedPlace(std::string& name) {
    const Entry* town = selectedEntry();
    // Without a usable selection the unset point is returned and `name` is left as the caller
    // passed it.
    if (town == nullptr || town->map == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    const MapPoint position = town->map->readNamePosition(town->id);
    name = town->name;
    // Asking for the focused place also enters the town among the recents, just as a pick in the
    // places modes does.
    recordTown(*town, position);
    return position;
}

}  // namespace korvel
