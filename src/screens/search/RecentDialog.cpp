/*
 * Lists the recorded destinations and sends a picked one where the search mode says. fillItems
 * reads them from RecentsDB for the maps in use, keeps them as rows in items_ and gives the list
 * pane plain pointers through rows_, so the pane must let go before either vector changes. Each
 * layout fills the list anew. A pick records the destination again through getFocusedPosition
 * before handing it on. Clearing takes two commands: Ok asks the question, and a later command
 * brings the answer, which handleCommand looks at before anything else.
 */
#include "screens/search/RecentDialog.h"

#include "core/text/LanguageTable.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/menus/MenuSupport.h"
#include "screens/search/AddressSearchDialog.h"
#include "screens/search/SearchHost.h"
#include "search/RecentsDB.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"

#include <filesystem>

namespace korvel {
namespace {

constexpr int kTitleText = 22;
constexpr int kYesNo = 2;
constexpr int32_t kClearQuestion = 1;
// The largest int32_t, so the casts in getFocusedPosition keep its value.
constexpr uint32_t kUnset = 0x7FFFFFFF;

int menuTitleText(uint32_t mode) {
    switch (mode) {
        case AddressSearchDialog::kNavigateMode:
            return 17;
        case AddressSearchDialog::kItineraryMode:
            return 338;
        case AddressSearchDialog::kLocationMode:
            return 428;
        default:
            return 18;
    }
}

// The maps whose rows are listed: places recorded away from any map, then
// the maps in use.
std::vector<RecentMap> listedMaps(const MapRegistry& registry) {
    std::vector<RecentMap> maps{RecentMap{0, "", ""}, RecentMap{65535, "", ""}};
    std::vector<CountryMapRecord> countries;
    registry.collectCountries(countries);
    for (const CountryMapRecord& country : countries) {
        maps.push_back(RecentMap{country.country, country.path, country.releaseText});
    }
    return maps;
}

}  // namespace

std::string favouriteImagePath(const std::string& dataFolder, const std::string& name) {
    // Separators and ".." are refused anywhere in the name, so "a/b.png" and even "a..b.png" give
    // an empty path.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || dataFolder.empty()) {
        return {};
    }
    std::error_code error;
    const auto folder = std::filesystem::weakly_canonical(dataFolder, error);
    const auto path = std::filesystem::weakly_canonical(std::filesystem::path(dataFolder) / name, error);
    // weakly_canonical resolves symbolic links, so a link lying in the folder but leading
    // elsewhere ends up with another parent and is refused too.
    if (error || path.parent_path() != folder) return {};
    return path.string();
}

RecentDialog::RecentDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget,
                           UIDialog* returnDialog)
    : BaseListDialog(&kDefaultListDescriptor),
      search_(context.host),
      stack_(context.stack),
      searchMode_(mode),
      callbackTarget_(callbackTarget),
      returnDialog_(returnDialog) {
    inputMode = 5;
}

RecentDialog::~RecentDialog() {
    // The list pane belongs to the base class and outlives rows_ and items_, so it must drop its
    // pointer to them here.
    listPane.container().setItems(nullptr, 0);
}

void RecentDialog::fillItems() {
    // The pane is emptied first because it points at rows_, which in turn points into items_;
    // clearing them earlier would leave it with freed rows.
    listPane.container().setItems(nullptr, 0);
    rows_.clear();
    items_.clear();
    MapRegistry* registry = search_.registry();
    RecentsDB* recents = search_.recents();
    // Without maps, registry or recents the list simply stays empty.
    if (registry != nullptr && recents != nullptr && registry->count() > 0) {
        for (const RecentDestination& destination : recents->loadAll(listedMaps(*registry))) {
            items_.push_back(SearchResultItem::fromRecent(destination, int32_t(searchMode_)));
        }
    }
    const std::string dataFolder = search_.dataFolder();
    for (const auto& item : items_) {
        const RecentDestination& d = item->destination;
        const uint16_t country = uint16_t(d.countryCode & 0xFFFF);
        // Names are asked for only for countries 1 to 256; 0 and 65535, the places away from any
        // map, get an empty name.
        const std::string countryName = country != 0 && country <= 256 ? presentString(country, 1) : "";
        std::string subtitle = countryName;
        MapEntry* map = registry != nullptr && country != 0 ? registry->findMapByCountry(country) : nullptr;
        // Only a street with a known settlement on a loaded map gets its town: "Wien" in "Austria"
        // reads "Wien ( Austria )". Without a country name the town stands alone, and an
        // unreadable town leaves the country name.
        if (d.type == kRecentStreet && d.settlementId != 0 && map != nullptr && map->mapFile) {
            std::string town;
            uint32_t main = 0;
            map->mapFile->readNameRecord(d.settlementId, town, main);
            if (!town.empty()) subtitle = countryName.empty() ? town : town + " ( " + countryName + " )";
        }
        item->setExtraText(subtitle.c_str());
        item->setSecondaryIcon(searchMode_ == AddressSearchDialog::kNavigateMode ? "wheel" : "telescope");
        if (d.type == kRecentCoordinates) {
            // setText also replaces the destination's own text, so recording this row again stores
            // the formatted coordinates.
            item->setText(("(" + formatCoordinates(d.x, d.y, toolkitEnvironment().coordinateFormat()) + ")").c_str());
        } else if (d.type == kRecentFavourite && d.icon.find('.') != std::string::npos) {
            item->imagePath = favouriteImagePath(dataFolder, d.icon);
            item->setIcon("default", "favorites", nullptr);
        } else if ((d.type == kRecentStreet || d.type == kRecentPostalStreet) && d.houseNumber != 0) {
            // Both flags must be set before setText, which builds the title from them; fromRecent
            // has already set a title without the number. A house number of 0 means none.
            item->showNumber = 1;
            item->numberFirst =
                map != nullptr && map->mapFile && (map->mapFile->addressFlags() & MapFile::kNumbersBeforeStreet) != 0
                    ? 1
                    : 0;
            item->setText(d.text.c_str());
        }
        rows_.push_back(item.get());
    }
    listPane.container().setItems(&rows_, 0);
    // The bounds are still empty before the first layout, so there is no area to fit the scroll
    // bar to.
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void RecentDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Replaces all row objects, so a SearchResultItem pointer must not be kept across a layout.
    fillItems();
    BaseListDialog::layout(rect, canvas);
}

void RecentDialog::onShow() {
    BaseListDialog::onShow();
    const std::string title = searchText(menuTitleText(searchMode_)) + ": " + searchText(kTitleText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
    const int right =
        searchMode_ == AddressSearchDialog::kNavigateMode                                                         ? 52
        : searchMode_ == AddressSearchDialog::kItineraryMode || searchMode_ == AddressSearchDialog::kLocationMode ? 97
                                                                                                                  : 84;
    bottomBar.setRightCaption(searchText(right).c_str());
}

const SearchResultItem* RecentDialog::selected() const {
    const ListItem* item = selectedItem();
    // Finds the row by comparing addresses, which needs no cast from ListItem and gives null for a
    // row that is not in items_.
    for (const auto& own : items_) {
        if (own.get() == item) return own.get();
    }
    return nullptr;
}

UIPoint RecentDialog::getFocusedPosition() const {
    const SearchResultItem* item = selected();
    if (item == nullptr) return {int32_t(kUnset), int32_t(kUnset)};
    // Recording it again moves it to the top of the list.
    RecentDestination again = item->destination;
    // The plain text is stored, not the shown title: for "12, Landstrasse" it is "Landstrasse",
    // and 12 stays in houseNumber. Otherwise the number would be added again at the next listing.
    again.text = item->plainText;
    search_.addRecent(again);
    return {item->destination.x, item->destination.y};
}

void RecentDialog::pick() {
    const SearchResultItem* item = selected();
    if (item == nullptr) return;
    // Copied, because the steps below can close or lay out screens, and a refill of the list frees
    // the item.
    const std::string name = item->plainText;
    const UIPoint at = getFocusedPosition();
    const MapPoint position{at.x, at.y};
    if (searchMode_ == AddressSearchDialog::kLocationMode) {
        handPlaceOn({search_, stack_}, searchMode_, position, name, kItemScale, callbackTarget_);
        // The return screen may have been closed meanwhile, hence the look at the stack. popTo can
        // close this screen, so no member is used after it.
        if (returnDialog_ != nullptr && stack_.isOnStack(returnDialog_)) stack_.popTo(returnDialog_);
        return;
    }
    // Modes other than the route, the itinerary and the hand-over show it.
    if (!handPlaceOn({search_, stack_}, searchMode_, position, name, kItemScale, nullptr) &&
        searchMode_ != AddressSearchDialog::kItineraryMode) {
        search_.centreOn(position, kItemScale);
    }
}

void RecentDialog::handleCommand(int code) {
    // Any result from 0 up means the command belonged to a question and ends here, so that the
    // answering key does not also pick a row.
    const int answered = closeQuestion(code, pendingQuestion_);
    if (answered == kClearQuestion) {
        if (RecentsDB* recents = search_.recents(); recents != nullptr) recents->clear();
        // The rows are rebuilt even when there is no database to clear.
        fillItems();
        updateListArea();
        invalidate();
        return;
    }
    if (answered >= 0) return;
    switch (code) {
        case ENKey_Enter:
            pick();
            return;
        case ENKey_Ok:
            if (!items_.empty()) {
                // Noted before the question is shown, so that closeQuestion can match the answer
                // to it. An empty list asks nothing.
                pendingQuestion_ = kClearQuestion;
                askWithCommand(stack_, kYesNo, kClearQuestionText);
            }
            return;
        case ENKey_Soft2:
            if (searchMode_ == AddressSearchDialog::kItineraryMode) {
                // In this mode and the location mode Soft2 goes back without picking or recording;
                // Enter is the key that picks.
                if (UIDialog* itinerary = stack_.findByName("ItineraryListDialog")) stack_.popTo(itinerary);
                return;
            }
            if (searchMode_ == AddressSearchDialog::kLocationMode) {
                if (returnDialog_ != nullptr && stack_.isOnStack(returnDialog_)) stack_.popTo(returnDialog_);
                return;
            }
            pick();
            return;
        default:
            BaseListDialog::handleCommand(code);
            return;
    }
}

}  // namespace korvel
