// The providers the online search service offers; the one picked answers
// the online searches from now on and is kept in the settings.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/AddressSearchDialog.h"
#include "search/OnlineSearchClient.h"

#include <vector>

namespace korvel {

class PoiHost;

class OnlineSearchProvidersListDialog : public AddressSearchDialog {
public:
    static constexpr int kTitleText = 18;

    OnlineSearchProvidersListDialog(const SearchContext& context, PoiHost& poi);

    const char* getClassName() const override { return "OnlineSearchProvidersListDialog"; }
    int getDialogId() const override { return kOnlineSearchProvidersListDialog; }
    void onShow() override;
    void handleCommand(int code) override;

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    PoiHost& poi_;
    std::vector<OnlineSearchProvider> providers_;
};

}  // namespace korvel
