// The address found by its postal code: the codes that begin with what is
// typed, each with its street or place. A code of one street goes on to
// the house numbers of that street; a code of several streets goes to the
// list of its streets (PostalCodeStreetSearchDialog), and a street picked
// there to its house numbers or, on maps without them, to its crossings.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/AddressSearchDialog.h"

namespace korvel {

class PostalCodeSearchDialog : public AddressSearchDialog {
public:
    static constexpr int kNoCodesText = 206;

    PostalCodeSearchDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget,
                           UIDialog* returnDialog);

    const char* getClassName() const override { return "PostalCodeSearchDialog"; }
    int getDialogId() const override { return kPostalCodeSearchDialog; }
    void onShow() override;
    void setActive(bool active) override;
    // Another country chosen meanwhile: its codes from an empty field, and
    // the notice when its map has none.
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void fillRow(RowItem& row, const Entry& entry) const override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    // Message 206 once the screen is on top, when its map has no codes.
    void showNoCodesNotice();

    bool countryKey_ = false;
    // The country of the codes listed; -1 before the first layout.
    int32_t countryCode_ = -1;
    bool noCodesNotice_ = false;
};

class PostalCodeStreetSearchDialog : public AddressSearchDialog {
public:
    // The streets of the postal code whose trie entry is `trieEntry`.
    PostalCodeStreetSearchDialog(const SearchContext& context, uint32_t mode, uint16_t country, uint32_t trieEntry,
                                 UIDialog* callbackTarget, UIDialog* returnDialog);

    const char* getClassName() const override { return "PostalCodeStreetSearchDialog"; }
    int getDialogId() const override { return kPostalCodeStreetSearchDialog; }
    void onShow() override;

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void fillRow(RowItem& row, const Entry& entry) const override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    uint16_t country_;
    uint32_t trieEntry_;
};

}  // namespace korvel
