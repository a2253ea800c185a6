// What the three POI lists (groups, categories, POIs) share: the mode the
// search chain was opened with and hands on, the place the search measures
// from (a position near the user, or a town), the request each screen
// writes into the map's search engine, and the way back for the modes
// that hand a place to another screen.
#pragma once

#include "geometry/MapPoint.h"
#include "screens/poi/PoiHost.h"
#include "ui/NamedFields.h"
#include "ui/search/BaseSearchDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class MapFile;
class RowItem;
class MapSearchEngine;
class SearchService;
struct SearchRecord;

// Where a POI search looks: near the reference point, or inside the town
// (settlement) of a town search.
struct PoiSearchPlace {
    MapPoint reference;
    std::string placeName;
    MapFile* map = nullptr;
    uint16_t countryId = 65535;
    int32_t settlementId = -2;
    // Modes 14 to 16: the screen that receives the place and where the
    // chain returns to (neither owned; either may be null).
    UIDialog* callbackTarget = nullptr;
    UIDialog* returnDialog = nullptr;
};

class PoiSearchDialog : public BaseSearchDialog, public NamedFields {
public:
    // The mode numbers the chain carries, shared with the detail screen.
    enum Mode : int {
        kTownDetails = 3,
        kTownNavigate = 4,
        kNearDetails = 7,
        kNearNavigate = 8,
        kTownItinerary = 10,
        kNearItinerary = 11,
        kTownHandOverAlt = 14,
        kTownHandOver = 15,
        kNearHandOver = 16,
    };
    static constexpr uint16_t kAll = 65535;

    PoiSearchDialog(const PoiContext& context, int mode, PoiSearchPlace place);

    static bool isNearMode(int mode);
    static bool isHandOverMode(int mode) { return mode >= kTownHandOverAlt && mode <= kNearHandOver; }
    static bool isItineraryMode(int mode) { return mode == kTownItinerary || mode == kNearItinerary; }
    // The language text that starts the title in this mode; 0 for none.
    static int captionText(int mode);

    int mode() const { return mode_; }
    const PoiSearchPlace& place() const { return place_; }
    const std::string& title() const { return title_; }
    std::vector<NamedField> namedFields() const override { return {{"Title", title_}}; }

    void startSearch(const std::string& text) override;
    void onActivated(bool active) override;

protected:
    const PoiContext& context() const { return context_; }
    PoiHost& host() const { return context_.host; }
    FavouritesHost& favourites() const { return context_.favourites; }
    DialogStack& stack() const { return context_.stack; }
    // Writes this screen's request into the engine (kind, scope, filters).
    virtual void writeRequest(MapSearchEngine& engine) = 0;
    // The map worker's engine; null without a map worker.
    MapSearchEngine* searchEngine() const;
    // The country the search is open on: the map registry's current one,
    // else (before a position named one) that of the map the search uses;
    // 65535 without either.
    uint16_t openCountry() const;
    // The map worker's records of the current search, read under the
    // results lock; empty without a map worker.
    std::vector<const SearchRecord*> currentRecords() const;
    // The index of the selected row; -1 for none.
    int selectedRow();
    // Stops the search before the next screen takes the worker.
    void settleSearch();
    // Shows the next screen; a screen that could not be made is logged
    // and nothing is shown.
    void showNext(UIDialog* dialog);
    // Back to the return dialog of the hand-over modes, else closes.
    void goBack();
    // Back to the itinerary list; false when none is on the stack.
    bool returnToItinerary();
    // The group and category lists' keys: in the hand-over modes the right
    // soft key goes back; the pick (and the right soft key, on row 0 when
    // nothing is selected and firstRowByDefault) picks the row.
    void handlePickCommand(int code, bool firstRowByDefault);
    virtual void pickRow(int /*row*/) {}
    // Shows row 0 (every group or category) and then the rows.
    void showRowsAfterAll(const std::vector<RowItem*>& rows);
    // The title in the edit box's caption and the right soft key's caption:
    // cancel in the hand-over modes, else open.
    void setPickCaptions(int cancelText);
    // The caption of the mode with the place: "caption: text" near the
    // user, "caption: text, town" in town modes; the base for the titles.
    std::string placeTitle(int nearText) const;

    std::string title_;

private:
    SearchService* mapWorker() const;

    PoiContext context_;
    int mode_;
    PoiSearchPlace place_;
};

}  // namespace korvel
