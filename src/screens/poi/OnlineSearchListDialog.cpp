/*
 * Runs an online search once typing has paused and keeps its own copies of the places found. A
 * text change reaches startSearch, which only sets a deadline; onTick sees it pass and calls
 * runQuery, which starts the base class's search. writeRequest sets up the engine for it, and
 * collect turns the records into list entries. An entry's id is the index of its place in
 * results_, which is how fillRow, pick and focusedPlace get back to the full result.
 */
#include "screens/poi/OnlineSearchListDialog.h"

#include "content/SearchProviderClient.h"
#include "core/text/Utf8Prefix.h"
#include "favourites/FavouriteRecord.h"
#include "screens/poi/OnlineSearchProvidersListDialog.h"
#include "screens/poi/PoiDetailDialog.h"
#include "screens/poi/PoiHost.h"
#include "search/MapSearchEngine.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

// The screen's edit box with the provider's badge before the field: a tap
// on it opens the providers.
constexpr int16_t kIconFieldKind = 13;
constexpr const char* kBadgeIcon = "online_badge";
constexpr int kOkButtons = 1;

// One coordinate at the marker value is enough for the place to count as having no position.
bool hasPosition(const OnlineSearchResult& result) {
    return result.x != OnlineSearchResult::kNoCoordinate && result.y != OnlineSearchResult::kNoCoordinate;
}

// The postal address comes from result.street; result.address is the web address and goes through
// setWebpage.
std::unique_ptr<FavouriteRecord> placeOf(const OnlineSearchResult& result) {
    auto record = std::make_unique<FavouriteRecord>();
    record->name = result.title;
    record->description = result.description;
    record->phone = result.phone;
    record->fax = result.fax;
    record->email = result.email;
    record->categoryText = result.category;
    record->address = result.street;
    record->x = result.x;
    record->y = result.y;
    record->setWebpage(result.address);
    return record;
}

}  // namespace

OnlineSearchListDialog::OnlineSearchListDialog(const SearchContext& context, const PoiContext& poi, uint32_t mode,
                                               UIDialog* callbackTarget, UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog), poi_(poi) {
    searchKind = kIconFieldKind;
    editBox.iconName = kBadgeIcon;
}

void OnlineSearchListDialog::onShow() {
    BaseSearchDialog::onShow();
    bottomBar.setRightCaption(searchText(kOkText).c_str());
    const std::string name = poi_.host.chosenProvider().name;
    if (!name.empty()) {
        // A provider named Maps shows as "< Maps >". Without a chosen name the hint stays as it
        // was.
        editBox.field.hint = std::string(utf8Prefix("< " + name + " >", kLongestHeader));
    }
}

void OnlineSearchListDialog::setActive(bool active) {
    // The provider chosen in the settings, else the service's default one;
    // the client is shared with the provider list.
    SearchProviderClient* client = poi_.host.onlineSearch();
    if (active && client != nullptr) {
        const OnlineProviderChoice chosen = poi_.host.chosenProvider();
        // Both names must be set for the choice to count. This runs before the base class is
        // activated, so a search started from there already has its provider.
        if (!chosen.codeName.empty() && !chosen.name.empty()) {
            client->setProvider(chosen.codeName, chosen.name);
        } else {
            client->setProvider(kDefaultCodeName, "");
        }
    }
    AddressSearchDialog::setActive(active);
}

void OnlineSearchListDialog::onActivated(bool active) {
    if (!active) return;
    if (poi_.host.onlineSearch() == nullptr) {
        // Once: the screen is active again while the notice closes.
        if (!offlineShown_) showOffline();
        offlineShown_ = true;
        return;
    }
    // Back from a place's details or the providers: the list stays as it
    // was unless a query is still owed for the text.
    if (results_.empty() && !query().empty()) {
        // An empty results_ also covers a query that found nothing, so that one is sent again on
        // return.
        runQuery();
    } else {
        refill();
    }
}

void OnlineSearchListDialog::showOffline() {
    DialogStack& stack = context().stack;
    // The screen may have left the stack by the time the notice is answered, so the callback
    // checks before closing it. The stack is captured separately, which lets the check use `this`
    // as a bare pointer value without reading through it.
    stack.show(new OptionPane(stack, kOkButtons, kOfflineText, [this, &stack](UIDialog* /*top*/, int /*result*/) {
        if (stack.isOnStack(this)) stack.close(this, false);
    }));
}

// Each change moves the deadline: with keystrokes at 0, 400 and 900 ms the query leaves at the
// first tick from 2400 ms on.
void OnlineSearchListDialog::startSearch(const std::string& /*text*/) {
    queryPending_ = true;
    queryDue_ = TimeValue::now() + TimeValue::fromMilliseconds(kQueryDelayMilliseconds);
}

void OnlineSearchListDialog::onTick() {
    AddressSearchDialog::onTick();
    if (queryPending_ && !(TimeValue::now() < queryDue_)) runQuery();
}

void OnlineSearchListDialog::runQuery() {
    // Cleared first, so that the next tick does not send the same query again.
    queryPending_ = false;
    results_.clear();
    if (query().empty()) {
        // With the text deleted there is nothing to ask for; the old places are already dropped,
        // and the list is refilled without a request.
        refill();
        return;
    }
    // The base class must be named here: a plain startSearch would reach this class's override and
    // only restart the delay.
    AddressSearchDialog::startSearch(query());
}

bool OnlineSearchListDialog::writeRequest(MapSearchEngine& engine) {
    SearchProviderClient* client = poi_.host.onlineSearch();
    if (client == nullptr || query().empty()) return false;
    const MapPoint at = poi_.host.poiReference();
    // The reset comes before the setters so that it cannot undo them. The early return above
    // leaves the engine untouched.
    engine.reset();
    engine.setProviderClient(client);
    engine.setKind(kSearchOnline);
    engine.setRequestPoint(at.x, at.y);
    return true;
}

void OnlineSearchListDialog::collect(const std::vector<const SearchRecord*>& records, bool /*queryEmpty*/) {
    // The worker's records are copied while they arrive; without them (a
    // screen shown again) the places found last stay.
    if (!records.empty()) {
        results_.clear();
        for (const SearchRecord* record : records) {
            const auto* result = dynamic_cast<const OnlineSearchResult*>(record);
            // A place without a position can be neither shown nor reached.
            if (result != nullptr && hasPosition(*result)) results_.push_back(*result);
        }
    }
    // Ids count the places kept, not the records received: if the second of three records has no
    // position, the third gets id 1.
    for (size_t i = 0; i < results_.size(); ++i) {
        Entry entry;
        entry.type = kResultOnline;
        entry.name = results_[i].title;
        entry.area = results_[i].provider;
        entry.id = uint32_t(i);
        entries_.push_back(entry);
    }
}

void OnlineSearchListDialog::fillRow(RowItem& row, const Entry& entry) const {
    AddressSearchDialog::fillRow(row, entry);
    row.setIcon(results_[entry.id].icon.c_str(), nullptr, nullptr);
}

void OnlineSearchListDialog::handleCommand(int code) {
    if (code == ENKey_Soft4) {
        push(new OnlineSearchProvidersListDialog(context(), poi_.host));
        return;
    }
    // Soft2 is passed on as Enter, so both keys take the same path in the base class.
    AddressSearchDialog::handleCommand(code == ENKey_Soft2 ? ENKey_Enter : code);
}

void OnlineSearchListDialog::pick(const Entry& entry) {
    const OnlineSearchResult& result = results_[entry.id];
    // These two modes hand the position and title straight back through finish; the others open
    // the details on top of this list.
    if (searchMode_ == kLocationMode || searchMode_ == kNavigateMode) {
        finish({result.x, result.y}, result.title, kItemScale);
        return;
    }
    push(new PoiDetailDialog(poi_, int(searchMode_), placeOf(result), result.country, result.map));
}

MapPoint OnlineSearchListDialog::focusedPlace(std::string& name) {
    const Entry* entry = selectedEntry();
    // With no entry selected, both coordinates are the unset marker and `name` is left alone.
    if (entry == nullptr) return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
    name = results_[entry->id].title;
    return {results_[entry->id].x, results_[entry->id].y};
}

}  // namespace korvel
