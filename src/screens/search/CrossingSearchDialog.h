// The streets that cross one street, all of them at once and narrowed by
// the typed words, headed while the field is empty by the street's own row.
// A crossing ends the address search at the crossing point, the street row
// at the street.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/StreetNumberSearchDialog.h"

namespace korvel {

class CrossingSearchDialog : public AddressSearchDialog {
public:
    using Street = StreetNumberSearchDialog::Street;

    CrossingSearchDialog(const SearchContext& context, uint32_t mode, const Street& street, UIDialog* callbackTarget,
                         UIDialog* returnDialog);

    const char* getClassName() const override { return "CrossingSearchDialog"; }
    int getDialogId() const override { return kCrossingSearchDialog; }
    void onShow() override;

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void fillRow(RowItem& row, const Entry& entry) const override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    // Records the place: a crossing (the street as type 9 first, then the
    // crossing as type 8) or the street (type 3). Returns its position.
    MapPoint record(const Entry& entry);
    RecentDestination streetRecent(int32_t type) const;
    // "Town, Street" or the street alone.
    std::string destinationName() const;

    Street street_;
};

}  // namespace korvel
