/*
 * Lists the countries of the registry's chosen maps and makes the confirmed one the country the
 * search works in. layout refills the list through fillRows, which keeps countries_, rows_ and
 * items_ in the same order, so the selected index leads straight to its country. handleCommand
 * checks that index before pick uses it. pick switches the country first, then closes the screen,
 * and may go on to the state list using copies it took beforehand.
 */
#include "screens/search/CountriesDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/TextFold.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/ScreenId.h"
#include "screens/maps/MapListItems.h"
#include "screens/search/AddressSearchDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/StatesDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr int kCountryTable = 1;

// Both ends belong to the range: 247 and 253 are parts, 246 and 254 are not.
bool regionalPart(uint16_t country) {
    return country >= 247 && country <= 253;
}

bool wideScreen(const Rect& bounds) {
    return bounds.right - bounds.left > bounds.bottom - bounds.top;
}

}  // namespace

CountriesDialog::CountriesDialog(const SearchContext& context, uint32_t mode, int openerDialogId)
    : BaseListDialog(&kDefaultListDescriptor),
      search_(context.host),
      stack_(context.stack),
      searchMode_(mode),
      fromTownSearch_(openerDialogId == kTownSearchDialog) {}

// The pane belongs to the base class and outlives items_ and rows_, so it must let go of them
// here.
CountriesDialog::~CountriesDialog() {
    listPane.container().setItems(nullptr, 0);
}

// Gives one entry per country code, so a map with three codes adds three rows, and a country found
// in two maps is listed twice, once for each map.
std::vector<CountriesDialog::Country> CountriesDialog::countriesOf(const MapRegistry& registry, uint32_t mode) {
    const bool chosenEnough = mode == AddressSearchDialog::kShowMode || mode == AddressSearchDialog::kPlacesShowMode;
    std::vector<Country> list;
    for (int i = 0; i < registry.count(); ++i) {
        MapEntry* entry = registry.entry(i);
        if (!entry->mapFile || !entry->hasFlags(MapFlags::Chosen)) continue;
        if (!chosenEnough && !entry->hasFlags(MapFlags::Compatible)) continue;
        const std::vector<uint16_t>& codes = entry->mapFile->countries();
        // The first code decides for the whole map: if it is a regional part, the codes after it
        // are not looked at.
        if (codes.empty() || regionalPart(codes.front())) continue;
        for (uint16_t code : codes) {
            // A zero ends the codes early: 40, 0, 56 lists 40 alone.
            if (code == 0) break;
            list.push_back(Country{presentString(code, kCountryTable), code, entry});
        }
    }
    // The stable sort leaves countries with equal names in registry order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Country& a, const Country& b) { return foldedCompareN(a.name, b.name, -1) < 0; });
    return list;
}

void CountriesDialog::fillRows() {
    // The container still points at items_, whose rows are about to be destroyed, so it is
    // detached first and gets the list back once it is filled.
    listPane.container().setItems(nullptr, 0);
    items_.clear();
    rows_.clear();
    MapRegistry* registry = search_.registry();
    countries_ = registry != nullptr ? countriesOf(*registry, searchMode_) : std::vector<Country>{};
    // Each row shows the country's flag out of the map that serves it.
    for (const Country& country : countries_) {
        auto row = std::make_unique<CountryItem>();
        row->name = country.name;
        row->countryCode = country.code;
        row->map = country.map->mapFile.get();
        items_.push_back(row.get());
        rows_.push_back(std::move(row));
    }
    listPane.container().setItems(&items_, 0);
}

// The rows are rebuilt before the base class lays them out, so row pointers do not survive a
// layout.
void CountriesDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    fillRows();
    BaseListDialog::layout(rect, canvas);
}

void CountriesDialog::onShow() {
    BaseListDialog::onShow();
    const std::string title = searchText(kTitleText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
    bottomBar.setLeftCaption(searchText(wideScreen(bounds_) ? 81 : 82).c_str());
    bottomBar.setRightCaption(searchText(83).c_str());
}

void CountriesDialog::handleCommand(int code) {
    if (code != ENKey_Enter && code != ENKey_Soft2) {
        BaseListDialog::handleCommand(code);
        return;
    }
    const int index = listPane.container().selectedItem();
    // pick indexes countries_ without a check of its own, so an empty list or a missing selection
    // must be stopped here.
    if (index >= 0 && size_t(index) < countries_.size()) {
        pick();
        return;
    }
    stack_.close(this, false);
    BaseListDialog::handleCommand(code);
}

void CountriesDialog::pick() {
    // A copy, because countries_ goes with the screen while the code and the map are still needed
    // after the close.
    const Country country = countries_[size_t(listPane.container().selectedItem())];
    // The map may have lost its Chosen flag since the rows were filled. Then the current country
    // just closes the screen, and another one does nothing.
    if (!country.map->hasFlags(MapFlags::Chosen)) {
        if (country.code == search_.currentCountry()) stack_.close(this, false);
        return;
    }
    if (!search_.setActiveCountry(country.code, kNoState)) {
        search_.showRestartMessage("Deadlock, can't abort drawing thread");
        return;
    }
    // Worked out before the close, since fromTownSearch_ and the search mode are members of this
    // screen.
    const bool states = fromTownSearch_ && StatesDialog::mapHasStates(search_, country.code);
    const uint32_t mode = searchMode_;
    const SearchContext context{search_, stack_};
    stack_.close(this, false);
    if (UIDialog* top = context.stack.top(); top != nullptr) context.stack.prepareTop(top);
    // This screen is gone: only locals from here on.
    if (states) context.stack.show(new StatesDialog(context, mode, country.code, country.map));
}

}  // namespace korvel
