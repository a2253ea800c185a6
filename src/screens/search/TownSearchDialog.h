// The first screen of the address search: the towns whose names start with
// the typed words, the most important first (at most 100), or with an empty
// field the towns recently gone to in the screen's country. A pick opens
// the street search of the town (the places of a town in modes 5, 6, 10
// and 15).
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/AddressSearchDialog.h"
#include "search/RecentsDB.h"

namespace korvel {

class TownSearchDialog : public AddressSearchDialog {
public:
    static constexpr size_t kMaxTowns = 100;
    static constexpr int kRecentTownLimit = 6;

    TownSearchDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget, UIDialog* returnDialog);

    const char* getClassName() const override { return "TownSearchDialog"; }
    int getDialogId() const override { return kTownSearchDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    // Without a soft keyboard the right soft key chooses the country.
    void handleCommand(int code) override;

    // The towns of a search as a held list of at most `limit`: once full, a
    // town more important (smaller class) than the least important held
    // replaces it; others are dropped. Arrival order otherwise.
    static std::vector<Entry> keepMostImportant(const std::vector<Entry>& towns, size_t limit);
    // Country codes 247 to 253 are regional parts of country 226.
    static uint16_t searchCountry(uint16_t country);

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    // Takes the registry's current country and state and its recent towns.
    void takeCountry();
    // "< Town >", with the current state's name when there is one.
    void showHint();
    void recordTown(const Entry& town, MapPoint position);

    bool countryKey_ = false;
    uint16_t countryCode_ = 0;
    uint16_t stateCode_ = kNoState;
    std::vector<RecentSettlement> recentTowns_;
};

}  // namespace korvel
