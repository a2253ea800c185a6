// The states of a map that divides its country: the picked one (or the
// whole country) becomes current for the address search, and is recorded
// so that the country's next choice returns to it.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/AddressSearchDialog.h"

namespace korvel {

class MapEntry;

class StatesDialog : public AddressSearchDialog {
public:
    static constexpr int kWholeCountryText = 14;
    static constexpr int kHintText = 580;

    StatesDialog(const SearchContext& context, uint32_t mode, uint16_t country, MapEntry* map);

    const char* getClassName() const override { return "StatesDialog"; }
    int getDialogId() const override { return kStatesDialog; }
    void onShow() override;
    void handleCommand(int code) override;

    // Whether the search engine, attached to the country's map, lists states.
    static bool mapHasStates(SearchHost& search, uint16_t country);

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    uint16_t country_;
    MapEntry* map_;
};

}  // namespace korvel
