/*
 * Lists the states of one country below a row for the whole country and makes the picked one
 * current. The constructor attaches the engine to the country, writeRequest() asks it for states,
 * and collect() turns the records into rows. pick() then switches the active country, records the
 * choice, closes the screen and has the remaining ones laid out again.
 */
#include "screens/search/StatesDialog.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "search/MapSearchEngine.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// The row that stands for the whole country.
constexpr uint16_t kWholeCountryRecord = 4096;

}  // namespace

StatesDialog::StatesDialog(const SearchContext& context, uint32_t mode, uint16_t country, MapEntry* map)
    : AddressSearchDialog(context, mode, nullptr, nullptr), country_(country), map_(map) {
    searchKind = 12;
    context.host.attachCountry(country);
}

// The engine lists the states of the map it is attached to, so attaching comes first. The earlier
// attachment is not restored.
bool StatesDialog::mapHasStates(SearchHost& search, uint16_t country) {
    SearchService* worker = search.worker();
    return worker != nullptr && search.attachCountry(country) && !worker->engine().states().entries().empty();
}

void StatesDialog::onShow() {
    BaseSearchDialog::onShow();
    const bool wide = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    bottomBar.setLeftCaption(searchText(wide ? 81 : 82).c_str());
    bottomBar.setRightCaption(searchText(83).c_str());
    editBox.field.hint = "< " + searchText(kHintText) + " >";
}

bool StatesDialog::writeRequest(MapSearchEngine& engine) {
    if (engine.map() == nullptr) return false;
    engine.reset();
    engine.setKind(kSearchStates);
    return true;
}

// The whole-country row is added before the records are looked at, so it is there even when no
// state matches. It carries kNoState as its id, which pick() tests for.
void StatesDialog::collect(const std::vector<const SearchRecord*>& records, bool /*queryEmpty*/) {
    Entry whole;
    whole.type = kWholeCountryRecord;
    whole.country = country_;
    whole.name = searchText(kWholeCountryText);
    whole.id = kNoState;
    entries_.push_back(whole);
    // The records are the sink's copies of the engine's list.
    for (const SearchRecord* record : records) {
        const auto* state = dynamic_cast<const MapStateEntry*>(record);
        if (state == nullptr) continue;
        Entry row;
        row.type = kResultState;
        row.country = country_;
        // A state "A" with the second name "B" is shown as "A (B)".
        row.name = state->secondName.empty() ? state->name : state->name + " (" + state->secondName + ")";
        // Keeps the low 16 bits, the width pick() works with: 0x00020005 becomes 5.
        row.id = state->id & 0xFFFF;
        entries_.push_back(row);
    }
}

void StatesDialog::handleCommand(int code) {
    if (code == ENKey_Soft2) code = ENKey_Enter;
    AddressSearchDialog::handleCommand(code);
}

void StatesDialog::pick(const Entry& entry) {
    const uint16_t state = uint16_t(entry.id);
    // The whole country goes to the host as kWholeCountryState, but into the recents below as
    // kNoState. On failure the screen stays open and nothing is recorded.
    if (!search().setActiveCountry(country_, state == kNoState ? kWholeCountryState : state)) {
        search().showRestartMessage("Deadlock, can't abort drawing thread");
        return;
    }
    if (map_ != nullptr && map_->mapFile) {
        RecentDestination destination;
        destination.type = kRecentState;
        destination.countryCode = country_;
        destination.stateCode = state;
        setRecentMap(search(), destination, *map_->mapFile);
        addRecent(destination);
    }
    // Taken before the close, so that the relayout needs nothing from this dialog.
    DialogStack& stack = context().stack;
    stack.close(this, false);
    // The town search below takes the new state when laid out again.
    stack.relayoutAll();
}

MapPoint StatesDialog::focusedPlace(std::string& /*name*/) {
    return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
}

}  // namespace korvel
