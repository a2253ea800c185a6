/*
 * Shared base of the POI search screens: it aims the map search at a place, keeps the worker in
 * step with the screen and handles picking, captions and the way back. startSearch prepares the
 * engine and then lets BaseSearchDialog run the search; each activation repeats this with the
 * current query. Screens built on it supply writeRequest and pickRow. The mode chosen at
 * construction decides the title and what the right soft key does.
 */
#include "screens/poi/PoiSearchDialog.h"

#include "core/io/ErrorLog.h"
#include "core/text/LanguageTable.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiRows.h"
#include "screens/search/SearchService.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"

#include <cstdio>

namespace korvel {
namespace {

constexpr int kTownText = 20;

}  // namespace

// The base is initialised before the members, so place.countryId is read before place is moved
// from.
PoiSearchDialog::PoiSearchDialog(const PoiContext& context, int mode, PoiSearchPlace place)
    : BaseSearchDialog(0, place.countryId), context_(context), mode_(mode), place_(std::move(place)) {
    // The keyboard waits minimised: the bar's keyboard button and a tap on
    // the name field open it to filter the list by name.
    setKeyboardState(kKeyboardMinimised, false);
}

bool PoiSearchDialog::isNearMode(int mode) {
    return mode == kNearDetails || mode == kNearNavigate || mode == kNearItinerary || mode == kNearHandOver;
}

// Gives the text number of the title's first part; 0 tells placeTitle to keep the plain title.
int PoiSearchDialog::captionText(int mode) {
    switch (mode) {
        case kTownDetails:
        case kNearDetails:
            return 18;
        case kTownItinerary:
        case kNearItinerary:
            return 338;
        case kTownNavigate:
        case kNearNavigate:
            return 17;
        case kTownHandOverAlt:
        case kTownHandOver:
        case kNearHandOver:
            return 428;
        default:
            return 0;
    }
}

std::string PoiSearchDialog::placeTitle(int nearText) const {
    const int caption = captionText(mode_);
    if (caption == 0) return title_;
    std::string text = presentString(caption, 6) + ": ";
    // These two modes end with the text the caller names; the other captioned modes end with the
    // town text and the place's name.
    if (mode_ == kNearDetails || mode_ == kNearNavigate) return text + presentString(nearText, 6);
    return text + presentString(kTownText, 6) + ", " + place_.placeName;
}

SearchService* PoiSearchDialog::mapWorker() const {
    auto* search = dynamic_cast<SearchService*>(worker());
    // Null for no worker, another kind of worker or a service without engines, so callers may use
    // engine() on whatever else comes back.
    return search != nullptr && search->hasEngines() ? search : nullptr;
}

MapSearchEngine* PoiSearchDialog::searchEngine() const {
    SearchService* mapSearch = mapWorker();
    return mapSearch != nullptr ? &mapSearch->engine() : nullptr;
}

// Prefers the country the engine is in, then the first country of the map the host would search;
// 65535 when neither is known.
uint16_t PoiSearchDialog::openCountry() const {
    constexpr uint16_t kNone = 65535;
    const MapSearchEngine* engine = searchEngine();
    const uint16_t current = engine != nullptr ? engine->currentCountry() : kNone;
    if (current != kNone) return current;
    const MapEntry* entry = host().searchMap(place_.countryId);
    return entry != nullptr && entry->mapFile != nullptr ? entry->mapFile->getFirstCountry() : kNone;
}

void PoiSearchDialog::startSearch(const std::string& text) {
    SearchService* mapSearch = mapWorker();
    if (mapSearch == nullptr) return;
    // The engine belongs to the drawing thread while a job runs.
    mapSearch->settle(true);
    MapSearchEngine& engine = mapSearch->engine();
    // Before the position names a country the engine may have no map yet.
    if (engine.map() == nullptr) {
        if (MapEntry* entry = host().searchMap(place_.countryId); entry != nullptr) engine.attach(*entry);
    }
    // The reset comes before the point and writeRequest, so that it cannot undo the new request.
    engine.reset();
    engine.setRequestPoint(place_.reference.x, place_.reference.y);
    writeRequest(engine);
    BaseSearchDialog::startSearch(text);
}

void PoiSearchDialog::onActivated(bool active) {
    // Every return to this screen searches again: the screens above used
    // the same worker for their own requests.
    if (active) startSearch(query());
}

// The pointers borrow from the service's results and must not be kept once those are replaced.
std::vector<const SearchRecord*> PoiSearchDialog::currentRecords() const {
    std::vector<const SearchRecord*> records;
    if (const SearchService* mapSearch = mapWorker(); mapSearch != nullptr) {
        for (const auto& record : mapSearch->results()) records.push_back(record.get());
    }
    return records;
}

int PoiSearchDialog::selectedRow() {
    const int index = resultPane.container().selectedItem();
    // The pane's selection may not match the current items, so an index past their end counts as
    // no selection.
    return index >= 0 && size_t(index) < resultItems.size() ? index : -1;
}

void PoiSearchDialog::settleSearch() {
    // Uses worker() directly, so a worker that mapWorker would turn down is settled too.
    if (SearchWorker* running = worker(); running != nullptr) running->settle(true);
}

void PoiSearchDialog::showNext(UIDialog* dialog) {
    if (dialog == nullptr) {
        char line[96];
        std::snprintf(line, sizeof line, "%s: the next screen could not be opened", getClassName());
        logErrorLine(line);
        return;
    }
    stack().show(dialog);
}

void PoiSearchDialog::goBack() {
    // The dialog to return to may have left the stack meanwhile, so it is looked up before popping
    // to it.
    if (place_.returnDialog != nullptr && stack().isOnStack(place_.returnDialog)) {
        stack().popTo(place_.returnDialog);
    } else {
        stack().close(this, false);
    }
}

void PoiSearchDialog::handlePickCommand(int code, bool firstRowByDefault) {
    // In the hand-over modes the right soft key carries the cancel caption from setPickCaptions,
    // so it goes back instead of picking.
    if (code == ENKey_Soft2 && isHandOverMode(mode_)) {
        goBack();
        return;
    }
    if (code != ENKey_Enter && code != ENKey_Soft2) {
        BaseSearchDialog::handleCommand(code);
        return;
    }
    // With nothing selected, the soft key gives row 0 if firstRowByDefault is set, while Enter
    // gives -1 and picks nothing.
    const int row = firstRowByDefault && code == ENKey_Soft2 && selectedRow() < 0 ? 0 : selectedRow();
    if (row >= 0) pickRow(row);
}

void PoiSearchDialog::showRowsAfterAll(const std::vector<RowItem*>& rows) {
    // Appends without clearing. In a list that was empty, the "all" row takes index 0 and rows[0]
    // index 1, a shift that pickRow has to allow for.
    resultItems.push_back(allPoisRow(mode_));
    resultItems.insert(resultItems.end(), rows.begin(), rows.end());
    resultPane.container().setItems(&resultItems, 0);
}

void PoiSearchDialog::setPickCaptions(int cancelText) {
    // The base runs first, so that the captions set below are the ones that stay.
    BaseSearchDialog::onShow();
    setCaption(title_);
    constexpr int kOpen = 83;
    bottomBar.setRightCaption(presentString(isHandOverMode(mode_) ? cancelText : kOpen, 6).c_str());
}

bool PoiSearchDialog::returnToItinerary() {
    UIDialog* list = stack().findByName("ItineraryListDialog");
    // False leaves the stack untouched, so the caller can choose another way on.
    if (list == nullptr) return false;
    stack().popTo(list);
    return true;
}

}  // namespace korvel
