/*
 * Runs the part of an address search that its derived screens share. startSearch waits for the
 * engine, lets writeRequest change it and starts the base's search; fillResults passes the
 * worker's records to collect, which builds entries_, and makes a row per entry. Enter gives the
 * highlighted entry to pick, while the right soft key returns to the opener or finishes with the
 * focused place. handPlaceOn sends a final position to the receiver of the mode. The flags
 * searching_ and starting_ keep another search's records out of the rows.
 */
#include "screens/search/AddressSearchDialog.h"

#include "core/text/LanguageTable.h"
#include "screens/favourites/PlaceReceiver.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "search/SearchResult.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"

#include <cstdio>

namespace korvel {
namespace {

constexpr const char* kItineraryDialog = "ItineraryListDialog";

// One unset coordinate is enough to make the whole position unset.
bool valid(MapPoint position) {
    return position.x != MapSearchEngine::kUnsetPoint && position.y != MapSearchEngine::kUnsetPoint;
}

}  // namespace

std::string searchText(int number) {
    return getString(number, 6);
}

AddressSearchDialog::AddressSearchDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget,
                                         UIDialog* returnDialog)
    : searchMode_(mode),
      callbackTarget_(callbackTarget),
      returnDialog_(returnDialog),
      search_(context.host),
      stack_(context.stack) {}

bool AddressSearchDialog::entryOf(const SearchRecord* record, uint16_t type, uint16_t country, Entry& entry) {
    // The cast also gives null for a null record, so both that and a record of another kind end in
    // false with the entry untouched.
    const auto* result = dynamic_cast<const SearchResultRecord*>(record);
    if (result == nullptr || result->type != type) return false;
    // The values are matched to Entry by position, the base part first: a field added or moved in
    // Entry must be added or moved here too.
    entry = Entry{static_cast<const SearchResultFields&>(*result),
                  result->type,
                  result->map,
                  result->country != kNoCountry ? result->country : country,
                  result->name,
                  result->detail.value_or(""),
                  result->distance,
                  result->flags};
    return true;
}

void AddressSearchDialog::setActive(bool active) {
    // Another screen's search replaces this one's records while it is covered.
    if (!active) searching_ = false;
    BaseSearchDialog::setActive(active);
}

void AddressSearchDialog::onActivated(bool active) {
    // Deactivation dropped the claim on the worker's records, so coming back runs the current
    // query again.
    if (active) startSearch(query());
}

void AddressSearchDialog::startSearch(const std::string& text) {
    SearchService* worker = search_.worker();
    // The engine is free before its request changes.
    if (worker != nullptr) worker->settle(true);
    // Without a worker or a request no search runs, and searching_ is cleared first so that the
    // refill cannot show the worker's old records.
    if (worker == nullptr || this->worker() == nullptr || !writeRequest(worker->engine())) {
        searching_ = false;
        refill();
        return;
    }
    // The records still held belong to the previous search until the
    // worker has started this one.
    starting_ = true;
    BaseSearchDialog::startSearch(text);
    starting_ = false;
    searching_ = true;
}

void AddressSearchDialog::refill() {
    {
        // The lock is held only while the results are cleared; the block ends it before the
        // layout.
        std::unique_lock<std::mutex> lock = lockResults();
        clearResults(true);
    }
    layoutResults();
    invalidate();
}

void AddressSearchDialog::fillResults(bool queryEmpty) {
    // The pane lets go of the row list before the rows in it are cleared.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    entries_.clear();
    std::vector<const SearchRecord*> records;
    SearchService* worker = search_.worker();
    // Without records collect still runs with an empty list, so a screen can add rows of its own.
    if (searching_ && !starting_ && worker != nullptr) {
        for (const auto& record : worker->results()) records.push_back(record.get());
    }
    collect(records, queryEmpty);
    for (const Entry& entry : entries_) {
        // Rows are made in the order of the entries, so row 3 stands for entries_[3];
        // selectedEntry relies on this.
        auto* row = new RowItem;
        fillRow(*row, entry);
        row->value = int32_t(searchMode_);
        resultItems.push_back(row);
    }
    resultPane.container().setItems(&resultItems, 0);
}

void AddressSearchDialog::fillRow(RowItem& row, const Entry& entry) const {
    row.setText(entry.name.c_str());
    row.setExtraText(entry.area.c_str());
}

const AddressSearchDialog::Entry* AddressSearchDialog::selectedEntry() const {
    const int index = const_cast<AddressSearchDialog*>(this)->resultPane.container().selectedItem();
    // A negative index means no row is highlighted, and the upper bound guards against an index
    // beyond the entries.
    return index >= 0 && size_t(index) < entries_.size() ? &entries_[size_t(index)] : nullptr;
}

void AddressSearchDialog::handleCommand(int code) {
    if (code == ENKey_Enter) {
        if (const Entry* entry = selectedEntry(); entry != nullptr) {
            // The pick may close this screen: it works on a copy.
            const Entry picked = *entry;
            pick(picked);
        }
        return;
    }
    if (code != ENKey_Soft2) {
        BaseSearchDialog::handleCommand(code);
        return;
    }
    // In the hand-over modes this key means going back, so no place is handed on.
    if (leaveForOpener()) return;
    std::string name;
    const MapPoint position = focusedPlace(name);
    // With no place to show, the key closes the whole search down to the root screen.
    if (!valid(position)) {
        stack_.closeToRoot();
        return;
    }
    finish(position, name, kItemScale);
}

bool AddressSearchDialog::leaveForOpener() {
    // Modes 9 to 11 belong to the itinerary. The result is true even when no itinerary is on the
    // stack, so the caller does nothing more with the key.
    if (searchMode_ >= kItineraryMode && searchMode_ <= 11) {
        if (UIDialog* itinerary = stack_.findByName(kItineraryDialog); itinerary != nullptr) stack_.popTo(itinerary);
        return true;
    }
    if (searchMode_ == kLocationMode || searchMode_ == kPlacesLocationMode) {
        if (returnDialog_ != nullptr && stack_.isOnStack(returnDialog_)) {
            stack_.popTo(returnDialog_);
        } else {
            // When the return dialog is missing or has already left the stack, only this screen
            // closes.
            stack_.close(this, false);
        }
        return true;
    }
    return false;
}

void AddressSearchDialog::finish(MapPoint position, const std::string& name, float scale) {
    if (!valid(position)) return;
    if (searchMode_ == kLocationMode) {
        handPlaceOn(context(), searchMode_, position, name, scale, callbackTarget_);
        // Leaving comes after the place is handed over and regardless of whether the target was
        // there to take it.
        leaveForOpener();
        return;
    }
    // The other modes pass no callback target, since handPlaceOn reads it only in mode 14.
    handPlaceOn(context(), searchMode_, position, name, scale, nullptr);
}

// The itinerary list and the screens that take a named place get the name
// too; the find menus take the position.
void givePlace(UIDialog& receiver, const std::string& name, UIPoint at) {
    if (auto* place = dynamic_cast<PlaceReceiver*>(&receiver); place != nullptr) {
        place->addPlace(name, at.x, at.y, 0);
    } else {
        receiver.onLocationChosen(at);
    }
}

bool handPlaceOn(const SearchContext& context, uint32_t mode, MapPoint position, const std::string& name, float scale,
                 UIDialog* callbackTarget) {
    DialogStack& stack = context.stack;
    const UIPoint at{position.x, position.y};
    switch (mode) {
        case AddressSearchDialog::kShowMode:
            context.host.centreOn(position, scale);
            return true;
        case AddressSearchDialog::kNavigateMode:
            context.host.navigateTo(position, name);
            return true;
        case AddressSearchDialog::kItineraryMode:
            if (UIDialog* itinerary = stack.findByName(kItineraryDialog)) {
                // The itinerary receives the place before the stack is popped back to it.
                givePlace(*itinerary, name, at);
                stack.popTo(itinerary);
                return true;
            }
            return false;
        case AddressSearchDialog::kLocationMode:
            // The target may have closed since this search was opened, so it is used only while it
            // is on the stack.
            if (callbackTarget != nullptr && stack.isOnStack(callbackTarget)) {
                givePlace(*callbackTarget, name, at);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void AddressSearchDialog::push(UIDialog* dialog) {
    // A null dialog is logged and dropped, which lets callers pass on a failed creation unchecked.
    if (dialog == nullptr) {
        std::fprintf(stderr, "search: %s: the next screen could not be made\n", getClassName());
        return;
    }
    stack_.show(dialog);
}

void AddressSearchDialog::addRecent(const RecentDestination& destination) {
    search_.addRecent(destination);
}

}  // namespace korvel
