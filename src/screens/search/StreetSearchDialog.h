// The second screen of the address search: the streets of one town that
// match the typed words (at most 100), headed with an empty field by the
// town's own row and the streets of the town recently gone to. A street
// goes on to its house numbers, or to its crossings on maps without house
// numbers; the town row ends the search at the town.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/AddressSearchDialog.h"

namespace korvel {

class StreetSearchDialog : public AddressSearchDialog {
public:
    static constexpr size_t kMaxStreets = 100;

    // `town` is the town search's entry of the town (type 256).
    StreetSearchDialog(const SearchContext& context, uint32_t mode, const Entry& town, UIDialog* callbackTarget,
                       UIDialog* returnDialog);
    // Gives the engine back to the current country's map.
    ~StreetSearchDialog() override;

    const char* getClassName() const override { return "StreetSearchDialog"; }
    int getDialogId() const override { return kStreetSearchDialog; }
    void onShow() override;

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void fillRow(RowItem& row, const Entry& entry) const override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    void record(int32_t type, uint32_t id, const std::string& name, MapPoint position);

    Entry town_;
    std::vector<RecentDestination> recentStreets_;
};

// The point halfway along the road a street entry lists.
MapPoint streetMidpoint(const AddressSearchDialog::Entry& street);

}  // namespace korvel
