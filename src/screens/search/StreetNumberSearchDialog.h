// The end of the address search on one street: a typed house number, or one
// of two rows, the street itself and its crossings. The field starts with
// the number last chosen on the street; a number the street lacks is
// replaced by the nearest one it has. The screen runs no search.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/AddressSearchDialog.h"
#include "ui/NamedFields.h"

namespace korvel {

class StreetNumberSearchDialog : public AddressSearchDialog, public NamedFields {
public:
    // The street as its opener knows it.
    struct Street {
        MapFile* map = nullptr;
        uint16_t country = 0;
        uint32_t townId = 0;
        uint32_t townArea = 0;
        uint32_t streetId = 0;
        MapPoint position;  // halfway along the street
        std::string name;
    };
    // Messages: the nearest number shown instead, a street without numbers.
    static constexpr int kNearestNumberText = 161;
    static constexpr int kNoNumbersText = 160;

    // `recentType` is recorded for a result: 3 from the street search, 7
    // from the postal codes.
    StreetNumberSearchDialog(const SearchContext& context, uint32_t mode, const Street& street, int32_t recentType,
                             UIDialog* callbackTarget, UIDialog* returnDialog);

    const char* getClassName() const override { return "StreetNumberSearchDialog"; }
    int getDialogId() const override { return kStreetNumberSearchDialog; }
    KeypadKeys keypadKeys() const override { return KeypadKeys::Digits; }
    void onShow() override;
    void onFirstActivate() override;
    void handleCommand(int code) override;
    void startSearch(const std::string& text) override;

    void setNumberText(uint32_t number);
    bool hasNumbers() const { return hasNumbers_; }
    // The number field as shown: the typed number or the one offered.
    std::vector<NamedField> namedFields() const override { return {{"Number", editBox.field.display()}}; }

protected:
    bool writeRequest(MapSearchEngine& /*engine*/) override { return false; }
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void fillRow(RowItem& row, const Entry& entry) const override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    // Confirms the typed number (commands 11 and 16).
    void confirmNumber();
    // The typed number, or the highlighted one offered when nothing is typed.
    std::string numberText() const;
    void openCrossings();
    // "Town, Street" (navigation's destination name), with ", N" after it.
    std::string destinationName(uint32_t number) const;
    void recordRecent(MapPoint position, uint32_t number);

    Street street_;
    int32_t recentType_;
    bool hasNumbers_ = true;
    bool toCrossing_ = false;
    int32_t lastNumber_ = 0;
};

// The row of the street itself ("The whole street" over its name) and the
// rows named by their entry, as the house-number and crossing screens show
// them.
AddressSearchDialog::Entry streetRowEntry(const StreetNumberSearchDialog::Street& street);
void fillStreetOrNamedRow(RowItem& row, const AddressSearchDialog::Entry& entry);

}  // namespace korvel
