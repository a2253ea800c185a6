// What the address search screens share: the mode a search chain was
// opened with (what a final pick does), the callback target and return
// dialog of the hand-over modes, the request written into the worker's
// engine before each search, the worker's records copied into the
// screen's own entries, one row per entry, and the right soft key.
#pragma once

#include "geometry/MapPoint.h"
#include "screens/search/SearchHost.h"
#include "search/RecentDestination.h"
#include "search/SearchResult.h"
#include "ui/search/BaseSearchDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class MapFile;
class MapSearchEngine;
class RowItem;
struct SearchRecord;

class AddressSearchDialog : public BaseSearchDialog {
public:
    // What a final pick does: 3 shows it on the map, 4 routes there, 5, 6,
    // 10 and 15 open the places of a town, 9 adds a waypoint to the
    // itinerary on the stack, 14 hands it to the callback target.
    enum Mode : uint32_t {
        kShowMode = 3,
        kNavigateMode = 4,
        kPlacesShowMode = 5,
        kPlacesNavigateMode = 6,
        kItineraryMode = 9,
        kPlacesItineraryMode = 10,
        kLocationMode = 14,
        kPlacesLocationMode = 15,
    };
    static constexpr float kTownScale = 10.0f;
    static constexpr float kItemScale = 2.7f;

    // One result as the screen keeps it: a copy of the search record (the
    // worker forgets its records at the next search) or a row the screen
    // adds itself (the town row, recent places).
    struct Entry : SearchResultFields {
        uint16_t type = 0;
        MapFile* map = nullptr;
        uint16_t country = 0;
        std::string name;
        std::string area;
        uint32_t distance = 0;
        uint32_t flags = 0;
    };

    AddressSearchDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget, UIDialog* returnDialog);
    // The entry of a record of the given type tag; false for another
    // record. A map of one country leaves its records' country unset: the
    // screen's country stands for it.
    static bool entryOf(const SearchRecord* record, uint16_t type, uint16_t country, Entry& entry);

    void handleCommand(int code) override;
    void setActive(bool active) override;
    void onActivated(bool active) override;
    void startSearch(const std::string& text) override;
    void fillResults(bool queryEmpty) override;

    const std::vector<Entry>& entries() const { return entries_; }

protected:
    SearchHost& search() const { return search_; }
    // What the screens this one opens are built with.
    SearchContext context() const { return {search_, stack_}; }
    // Writes this screen's request into the engine; false runs no search.
    virtual bool writeRequest(MapSearchEngine& engine) = 0;
    // Builds the entries from the records of this screen's search (none
    // before its first search) and the rows of an empty field.
    virtual void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) = 0;
    virtual void fillRow(RowItem& row, const Entry& entry) const;
    // The highlighted entry was picked (command 1); never called without one.
    virtual void pick(const Entry& entry) = 0;
    // The place the right soft key shows; records it. Unset without one.
    virtual MapPoint focusedPlace(std::string& name) = 0;

    // Hands a final place on by the mode: the map, a route, the itinerary
    // or the callback target.
    void finish(MapPoint position, const std::string& name, float scale);
    // Shows a screen above this one; a screen that could not be made shows
    // nothing.
    void push(UIDialog* dialog);
    // Leaves for the itinerary or the return dialog (right soft key of the
    // hand-over modes); false in the other modes.
    bool leaveForOpener();
    void addRecent(const RecentDestination& destination);
    // Rows again from the screen's own entries (no search).
    void refill();
    // The entry of the highlighted row; null without one.
    const Entry* selectedEntry() const;

    std::vector<Entry> entries_;
    uint32_t searchMode_;
    UIDialog* callbackTarget_;
    UIDialog* returnDialog_;

private:
    SearchHost& search_;
    DialogStack& stack_;
    // The worker's records belong to this screen's search only between
    // its start and the screen's deactivation.
    bool searching_ = false;
    bool starting_ = false;
};

// Hands a final place on by the mode: 3 the map, 4 a route, 9 the itinerary
// on the stack (its waypoint), 14 the callback target; false when the mode
// has no receiver here (none for 9 or 14, or another mode).
bool handPlaceOn(const SearchContext& context, uint32_t mode, MapPoint position, const std::string& name, float scale,
                 UIDialog* callbackTarget);

// The town, street and row texts of language table 6.
std::string searchText(int number);

}  // namespace korvel
