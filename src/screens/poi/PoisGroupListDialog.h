// The first POI list: the POI groups present near the reference point or in
// the town, row 0 standing for every group. Picking a group opens its
// categories (or, for a favourites group with one category, its POIs);
// row 0 opens the POIs of every group.
#pragma once

#include "screens/ScreenId.h"
#include "screens/poi/PoiSearchDialog.h"
#include "search/SearchResult.h"

#include <memory>
#include <vector>

namespace korvel {

class ProgressJob;

class PoisGroupListDialog : public PoiSearchDialog {
public:
    static constexpr int kSearchLayout = 5;

    // A given 5 becomes 3 and 6 becomes 4 (the town search's numbers).
    PoisGroupListDialog(const PoiContext& context, int mode, PoiSearchPlace place);
    // The group list around the user's position in a near mode (7, 8, 11,
    // 16); null for another mode.
    static PoisGroupListDialog* openNear(const PoiContext& context, int mode, UIDialog* callbackTarget = nullptr,
                                         UIDialog* returnDialog = nullptr);

    const char* getClassName() const override { return "PoisGroupListDialog"; }
    int getDialogId() const override { return kPoisGroupListDialog; }
    void onShow() override;
    void handleCommand(int code) override;
    void fillResults(bool queryEmpty) override;
    // The transfer of an offered group's feed connects: a download pane
    // follows it.
    void onConnectionEvent(int code) override;
    // The offered group's feed was imported: the group opens again.
    void onFeedImported();

    // The country whose dynamic favourites groups have feeds.
    static constexpr uint16_t kDynamicCountry = 172;

    // The groups behind the rows after row 0, in row order.
    const std::vector<PoiGroupRecord>& groups() const { return groups_; }

protected:
    void writeRequest(MapSearchEngine& engine) override;
    void pickRow(int row) override;

private:
    // Picking the emergency group on a map that marks emergency POIs first
    // shows the emergency notice; its OK opens the group (picking false).
    void openGroup(const PoiGroupRecord& group, bool picking = true);
    bool showEmergencyNotice(const PoiGroupRecord& group);
    // Asks whether to download the feed of a favourites group that has no
    // favourites near the place.
    void offerDownload(const PoiGroupRecord& group);
    // Starts the download of the offered group's feed.
    void downloadFeed();
    static void showImportProgress(DialogStack& stack, std::shared_ptr<ProgressJob> job);
    // The selected row's group; null for row 0 or no selection.
    const PoiGroupRecord* selectedGroup();
    // Until the search's first group arrives the list shows provisional
    // rows: near the user the groups present in the open maps, in a town
    // the groups of its area data, each by its last use.
    void readProvisionalGroups(MapSearchEngine& engine);

    std::vector<PoiGroupRecord> groups_;
    std::vector<PoiGroupRecord> provisional_;
    bool provisionalRead_ = false;
    // The dynamic favourites groups, read once, listed after the search's
    // groups; the groups offered for download on this screen.
    std::vector<PoiGroupRecord> dynamic_;
    std::vector<uint16_t> offered_;
    PoiGroupRecord offeredGroup_;
    // The dynamic groups are listed in kDynamicCountry only (the traffic
    // group, whose feed the map screen fetches, never).
    bool dynamicGroupsAllowed_ = false;
    bool offerPending_ = false;
    bool feedRequested_ = false;
    bool firstFill_ = true;
    bool emergencyPending_ = false;
    // The group the emergency notice was shown for: the return to this
    // screen searches again and clears the selection before the OK arrives.
    PoiGroupRecord emergencyGroup_;
};

}  // namespace korvel
