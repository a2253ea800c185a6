/*
 * Searches a map's postal codes and then, for a code with several streets, the streets behind it.
 * On both screens writeRequest sets the engine's kind of search, collect turns matching records
 * into entries_, and pick or focusedPlace works from one entry. The first screen follows the
 * host's current country: layout notices a change, attaches that country's map and raises a flag
 * if it has no postal trie, and setActive later shows the notice. The second screen stays with the
 * country and trie entry it was built with. Without a map or a trie neither screen writes a
 * request.
 */
#include "screens/search/PostalCodeSearchDialog.h"

#include "mapdata/MapFile.h"
#include "screens/ScreenId.h"
#include "screens/search/CountriesDialog.h"
#include "screens/search/CrossingSearchDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "screens/search/StreetNumberSearchDialog.h"
#include "screens/search/StreetSearchDialog.h"
#include "search/MapSearchEngine.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/lists/ListItem.h"

namespace korvel {
namespace {

constexpr int kCodeHint = 155;
constexpr int kStreetHint = 154;
// Keyboard input modes: letters and digits, or the platform panel's second
// style when the map's codes ask for it (the keyboard follows the top
// screen's mode).
constexpr int kCodeInputMode = 1;
constexpr int kSecondStyleInputMode = 3;

// Equal sides do not count as wide: 480 by 480 gives false.
bool wideScreen(const Rect& bounds) {
    return bounds.right - bounds.left > bounds.bottom - bounds.top;
}

// Only the itinerary and location modes depend on the width, 97 when wide and 82 otherwise;
// navigating gives 52 and the remaining modes 84 at any width.
int rightCaption(uint32_t mode, bool wide) {
    if (mode == AddressSearchDialog::kNavigateMode) return 52;
    if (mode == AddressSearchDialog::kItineraryMode || mode == AddressSearchDialog::kLocationMode)
        return wide ? 97 : 82;
    return 84;
}

// The town area of a postal street: the area whose street list holds it,
// so that its recent row names the right town.
uint32_t streetTownArea(SearchHost& search, uint32_t element) {
    // The worker is null until the map screen has made its engines; the town area is then 0.
    SearchService* worker = search.worker();
    return worker != nullptr ? worker->engine().streetArea(element) : 0;
}

StreetNumberSearchDialog::Street postalStreet(SearchHost& search, MapFile* map, uint16_t country, uint32_t element,
                                              const std::string& name) {
    // A bare entry with only the map and the id filled in, made just to ask streetMidpoint for the
    // position.
    AddressSearchDialog::Entry street;
    street.map = map;
    street.id = element;
    return StreetNumberSearchDialog::Street{
        map, country, 0, streetTownArea(search, element), element, streetMidpoint(street), name};
}

// Recent type 7 for a postal street; returns its midpoint.
MapPoint recordPostalStreet(SearchHost& search, const AddressSearchDialog::Entry& entry, uint32_t element,
                            const std::string& name) {
    const StreetNumberSearchDialog::Street street = postalStreet(search, entry.map, entry.country, element, name);
    // The midpoint is returned even without a map, but nothing is recorded then, since a recent
    // destination needs its map.
    if (entry.map == nullptr) return street.position;
    RecentDestination destination;
    destination.type = kRecentPostalStreet;
    destination.id = element;
    destination.countryCode = entry.country;
    destination.areaId = street.townArea;
    destination.x = street.position.x;
    destination.y = street.position.y;
    destination.text = name;
    // The map goes in before addRecent, which takes the destination as const and so has to get it
    // complete.
    setRecentMap(search, destination, *entry.map);
    search.addRecent(destination);
    return street.position;
}

}  // namespace

PostalCodeSearchDialog::PostalCodeSearchDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget,
                                               UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog) {
    searchKind = 4;
    // Read once here, so that the caption set in onShow and the key tested in handleCommand agree
    // for the life of the screen.
    countryKey_ = toolkitEnvironment().softKeyboardDisabled();
}

void PostalCodeSearchDialog::onShow() {
    BaseSearchDialog::onShow();
    // With the Country key the right caption names the countries screen, because Soft2 opens it.
    // Otherwise the wide form is used whatever the shape of the screen, so the itinerary mode
    // shows 97 and not 82.
    const int right = countryKey_ ? CountriesDialog::kTitleText : rightCaption(searchMode_, true);
    bottomBar.setRightCaption(searchText(right).c_str());
    editBox.field.hint = "< " + searchText(kCodeHint) + " >";
}

void PostalCodeSearchDialog::setActive(bool active) {
    if (active) {
        SearchService* worker = search().worker();
        NameTrie* trie = worker != nullptr ? worker->engine().postalTrie() : nullptr;
        // Chosen before the base class activates the screen. Without a worker or a trie the
        // letters and digits mode is used.
        setInputMode(trie != nullptr && trie->option0() ? kSecondStyleInputMode : kCodeInputMode);
    }
    AddressSearchDialog::setActive(active);
    // Comes after the base call and only on activation; a flag raised by layout waits until this
    // point.
    if (active) showNoCodesNotice();
}

void PostalCodeSearchDialog::showNoCodesNotice() {
    DialogStack& stack = context().stack;
    // The notice goes above this screen: only once it is the active top.
    if (!noCodesNotice_ || stack.top() != this) return;
    // Lowered before the pane opens, so that the next activation does not show the same notice
    // again for this country.
    noCodesNotice_ = false;
    showMessagePane(stack, kNoCodesText);
}

void PostalCodeSearchDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    const uint16_t current = search().currentCountry();
    // The first layout takes this branch whatever the country is: countryCode_ starts at -1, and
    // even the no-country value 65535 differs from it, as the comparison is made in int.
    if (current != countryCode_) {
        {
            // The results lock is held only for the clearing. attachCountry below settles the
            // running search, whose job needs that lock to add records, so holding it any longer
            // could leave the two waiting for each other.
            std::unique_lock<std::mutex> lock = lockResults();
            clearResults(true);
        }
        editBox.field.setText("");
        countryCode_ = current;
        SearchService* worker = search().worker();
        search().attachCountry(current);
        // Asked after attachCountry, because the trie belongs to the map the engine is attached
        // to.
        noCodesNotice_ = worker == nullptr || worker->engine().postalTrie() == nullptr;
    }
    // The notice follows when the screen is active on top again.
    BaseSearchDialog::layout(rect, canvas);
}

void PostalCodeSearchDialog::handleCommand(int code) {
    // The flag in the field, or the Country key where there is no keyboard.
    if (code == ENKey_Soft4 || (code == ENKey_Soft2 && countryKey_)) {
        push(new CountriesDialog(context(), searchMode_, kPostalCodeSearchDialog));
        return;
    }
    AddressSearchDialog::handleCommand(code);
}

bool PostalCodeSearchDialog::writeRequest(MapSearchEngine& engine) {
    // False means there is nothing to search, so the engine is left as it was. Otherwise reset
    // comes first, so that the kind is set on a cleared engine.
    if (engine.map() == nullptr || engine.postalTrie() == nullptr) return false;
    engine.reset();
    engine.setKind(kSearchPostalCodes);
    return true;
}

void PostalCodeSearchDialog::collect(const std::vector<const SearchRecord*>& records, bool /*queryEmpty*/) {
    Entry code;
    for (const SearchRecord* record : records) {
        // Records of another kind or another country are passed over. One Entry is reused for all
        // records, and push_back stores a copy of it.
        if (entryOf(record, kResultPostalCode, uint16_t(countryCode_), code)) entries_.push_back(code);
    }
}

void PostalCodeSearchDialog::fillRow(RowItem& row, const Entry& entry) const {
    AddressSearchDialog::fillRow(row, entry);
    row.setIcon("postcode", nullptr, nullptr);
}

void PostalCodeSearchDialog::pick(const Entry& entry) {
    if (entry.map == nullptr) return;
    // A code of one street carries that street as its element, so the street list is skipped. The
    // title joins code and area: "1234" and "Mill Lane" give "1234 Mill Lane".
    if (!entry.severalStreets) {
        const StreetNumberSearchDialog::Street street =
            postalStreet(search(), entry.map, entry.country, entry.element, entry.name + " " + entry.area);
        push(new StreetNumberSearchDialog(context(), searchMode_, street, kRecentPostalStreet, callbackTarget_,
                                          returnDialog_));
        return;
    }
    // The trie entry is handed on, not the element, since the next screen asks the engine for all
    // streets under that entry.
    push(new PostalCodeStreetSearchDialog(context(), searchMode_, entry.country, entry.trieEntry, callbackTarget_,
                                          returnDialog_));
}

// Not a plain query: it also records the place as a recent destination. The name is the area
// without the code, unlike the title in pick. With nothing selected the name stays untouched and
// both coordinates are kUnsetPoint.
MapPoint PostalCodeSearchDialog::focusedPlace(std::string& name) {
    const Entry* entry = selectedEntry();
    if (entry == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    name = entry->area;
    return recordPostalStreet(search(), *entry, entry->element, entry->area);
}

PostalCodeStreetSearchDialog::PostalCodeStreetSearchDialog(const SearchContext& context, uint32_t mode,
                                                           uint16_t country, uint32_t trieEntry,
                                                           UIDialog* callbackTarget, UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog), country_(country), trieEntry_(trieEntry) {
    searchKind = 2;
    // Attached before any request is written, because trieEntry_ has a meaning only in the trie of
    // this country's map.
    context.host.attachCountry(country);
}

void PostalCodeStreetSearchDialog::onShow() {
    BaseSearchDialog::onShow();
    // Unlike on the code screen, the caption follows the shape of the screen, so the itinerary and
    // location modes can show either 97 or 82.
    bottomBar.setRightCaption(searchText(rightCaption(searchMode_, wideScreen(bounds_))).c_str());
    editBox.field.hint = "< " + searchText(kStreetHint) + " >";
}

bool PostalCodeStreetSearchDialog::writeRequest(MapSearchEngine& engine) {
    if (engine.map() == nullptr || engine.postalTrie() == nullptr) return false;
    engine.reset();
    engine.setKind(kSearchPostalStreets);
    // Has to follow reset, and narrows the search to the streets of the one code.
    engine.setPostalEntry(trieEntry_);
    return true;
}

void PostalCodeStreetSearchDialog::collect(const std::vector<const SearchRecord*>& records, bool /*queryEmpty*/) {
    Entry street;
    for (const SearchRecord* record : records) {
        if (entryOf(record, kResultPostalStreet, country_, street)) entries_.push_back(street);
    }
}

void PostalCodeStreetSearchDialog::fillRow(RowItem& row, const Entry& entry) const {
    // The row is built here without the base class's fillRow and shows only the street name.
    row.setText(entry.name.c_str());
    row.setIcon("postcode", nullptr, nullptr);
}

void PostalCodeStreetSearchDialog::pick(const Entry& entry) {
    if (entry.map == nullptr) return;
    const StreetNumberSearchDialog::Street street =
        postalStreet(search(), entry.map, entry.country, entry.id, entry.name);
    // House numbers are a property of the whole map, so this choice comes out the same for each
    // street of one map.
    if (entry.map->hasHouseNumbers()) {
        push(new StreetNumberSearchDialog(context(), searchMode_, street, kRecentPostalStreet, callbackTarget_,
                                          returnDialog_));
    } else {
        push(new CrossingSearchDialog(context(), searchMode_, street, callbackTarget_, returnDialog_));
    }
}

MapPoint PostalCodeStreetSearchDialog::focusedPlace(std::string& name) {
    const Entry* entry = selectedEntry();
    if (entry == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    name = entry->name;
    // Here the street is the entry's id; on the code screen it is the entry's element.
    return recordPostalStreet(search(), *entry, entry->id, entry->name);
}

}  // namespace korvel
