// The places an online search provider finds for the typed text near the
// map's reference point. A query leaves 1.5 s after the last keystroke, so
// typing a word sends one request; the provider chosen in the settings
// answers (the list of providers opens from the header). A picked place
// goes to the callback target, becomes the route's destination, or opens
// its details, by the screen's mode. Offline the screen says so and goes.
#pragma once

#include "core/threading/TimeValue.h"
#include "screens/ScreenId.h"
#include "screens/poi/PoiHost.h"
#include "screens/search/AddressSearchDialog.h"
#include "search/OnlineSearchClient.h"

#include <string>
#include <vector>

namespace korvel {

class OnlineSearchListDialog : public AddressSearchDialog {
public:
    static constexpr uint32_t kQueryDelayMilliseconds = 1500;
    static constexpr int kOfflineText = 590;
    static constexpr int kOkText = 96;
    static constexpr size_t kLongestHeader = 259;
    static constexpr const char* kDefaultCodeName = "default";

    // The POI context answers the providers and builds the details of a place.
    OnlineSearchListDialog(const SearchContext& context, const PoiContext& poi, uint32_t mode,
                           UIDialog* callbackTarget = nullptr, UIDialog* returnDialog = nullptr);

    const char* getClassName() const override { return "OnlineSearchListDialog"; }
    int getDialogId() const override { return kOnlineSearchListDialog; }
    void onShow() override;
    void setActive(bool active) override;
    void onActivated(bool active) override;
    void handleCommand(int code) override;
    void onTick() override;
    // Typing: the query waits until the text has rested.
    void startSearch(const std::string& text) override;

    const std::vector<OnlineSearchResult>& results() const { return results_; }
    bool queryPending() const { return queryPending_; }

protected:
    bool writeRequest(MapSearchEngine& engine) override;
    void collect(const std::vector<const SearchRecord*>& records, bool queryEmpty) override;
    void fillRow(RowItem& row, const Entry& entry) const override;
    void pick(const Entry& entry) override;
    MapPoint focusedPlace(std::string& name) override;

private:
    // Sends the query for the current text now.
    void runQuery();
    void showOffline();

    PoiContext poi_;
    std::vector<OnlineSearchResult> results_;
    bool queryPending_ = false;
    TimeValue queryDue_;
    bool offlineShown_ = false;
};

}  // namespace korvel
