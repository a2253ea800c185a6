/*
 * Lists the search service's providers and stores the one picked. writeRequest asks the engine for
 * providers instead of places, collect copies them into providers_ and gives each entry its index
 * there as id, and pick uses that id to hand the choice to the client and the host before it
 * closes the screen.
 */
#include "screens/poi/OnlineSearchProvidersListDialog.h"

#include "content/SearchProviderClient.h"
#include "screens/poi/OnlineSearchListDialog.h"
#include "screens/poi/PoiHost.h"
#include "search/MapSearchEngine.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// A caption strip instead of the text field: the list is not searched.
constexpr int16_t kCaptionKind = 5;

}  // namespace

OnlineSearchProvidersListDialog::OnlineSearchProvidersListDialog(const SearchContext& context, PoiHost& poi)
    : AddressSearchDialog(context, 0, nullptr, nullptr), poi_(poi) {
    searchKind = kCaptionKind;
}

void OnlineSearchProvidersListDialog::onShow() {
    BaseSearchDialog::onShow();
    setCaption(searchText(kTitleText));
    bottomBar.setRightCaption(searchText(OnlineSearchListDialog::kOkText).c_str());
}

bool OnlineSearchProvidersListDialog::writeRequest(MapSearchEngine& engine) {
    SearchProviderClient* client = poi_.onlineSearch();
    if (client == nullptr) return false;
    engine.reset();
    engine.setProviderClient(client);
    engine.setKind(kSearchProviders);
    return true;
}

void OnlineSearchProvidersListDialog::collect(const std::vector<const SearchRecord*>& records, bool /*queryEmpty*/) {
    // Without new records the providers copied earlier stay, and the entries are built from them
    // again.
    if (!records.empty()) {
        providers_.clear();
        for (const SearchRecord* record : records) {
            if (const auto* provider = dynamic_cast<const OnlineSearchProvider*>(record))
                providers_.push_back(*provider);
        }
    }
    for (size_t i = 0; i < providers_.size(); ++i) {
        Entry entry;
        entry.type = kResultProvider;
        entry.name = providers_[i].name.empty() ? providers_[i].codeName : providers_[i].name;
        entry.id = uint32_t(i);
        entries_.push_back(entry);
    }
}

void OnlineSearchProvidersListDialog::handleCommand(int code) {
    AddressSearchDialog::handleCommand(code == ENKey_Soft2 ? ENKey_Enter : code);
}

void OnlineSearchProvidersListDialog::pick(const Entry& entry) {
    const OnlineSearchProvider& provider = providers_[entry.id];
    // A provider without a display name goes by its code name.
    const std::string name = provider.name.empty() ? provider.codeName : provider.name;
    if (SearchProviderClient* client = poi_.onlineSearch()) client->setProvider(provider.codeName, name);
    // The host gets the choice even when there is no client. The fallback name matters here,
    // because OnlineSearchListDialog::setActive ignores a choice whose display name is empty.
    poi_.chooseProvider({provider.codeName, name});
    DialogStack& stack = context().stack;
    // The stack was fetched beforehand, so nothing after the close reads a member of this screen.
    stack.close(this, false);
    if (UIDialog* top = stack.top()) stack.prepareTop(top);
}

// A provider has no place on the map, so the point is the unset marker for every entry.
MapPoint OnlineSearchProvidersListDialog::focusedPlace(std::string& /*name*/) {
    return {MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint};
}

}  // namespace korvel
