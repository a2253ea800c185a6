// The countries of the installed maps: the picked one becomes the country
// the address search works in. Opened from the town search, a map that
// divides the country into states goes on to the state list.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/SearchHost.h"
#include "ui/dialogs/BaseListDialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapEntry;
class MapRegistry;
class CountryItem;

class CountriesDialog : public BaseListDialog {
public:
    // One country of a map, named in the current language.
    struct Country {
        std::string name;
        uint16_t code = 0;
        MapEntry* map = nullptr;
    };
    static constexpr int kTitleText = 283;

    // `openerDialogId` of the town search makes the state list follow.
    CountriesDialog(const SearchContext& context, uint32_t mode, int openerDialogId);
    ~CountriesDialog() override;

    const char* getClassName() const override { return "CountriesDialog"; }
    int getDialogId() const override { return kCountriesDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void handleCommand(int code) override;

    // The countries listed in a mode, sorted by name ignoring case and
    // accents: in modes 3 and 5 those of every chosen map, else only of
    // opened ones; maps of the regional parts of country 226 are left out.
    static std::vector<Country> countriesOf(const MapRegistry& registry, uint32_t mode);
    const std::vector<Country>& countries() const { return countries_; }

private:
    void fillRows();
    void pick();

    SearchHost& search_;
    DialogStack& stack_;
    uint32_t searchMode_;
    bool fromTownSearch_;
    std::vector<Country> countries_;
    std::vector<std::unique_ptr<CountryItem>> rows_;
    std::vector<ListItem*> items_;
};

}  // namespace korvel
