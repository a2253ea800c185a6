// The first POI list: the POI groups present near the reference point or in
// the town, row 0 standing for every group. Picking a group opens its
// categories (or, for a favourites group with one category, its POIs);
// row 0 opens the POIs of every group.
#pragma once

#include "screens/poi/PoiSearchDialog.h"
#include "search/SearchResult.h"

#include <vector>

namespace korvel {

class PoisGroupListDialog : public PoiSearchDialog {
public:
    static constexpr int kSearchLayout = 5;

    // A given 5 becomes 3 and 6 becomes 4 (the town search's numbers).
    PoisGroupListDialog(int mode, PoiSearchPlace place);
    // The group list around the user's position in a near mode (7, 8, 11,
    // 16); null for another mode.
    static PoisGroupListDialog* openNear(int mode, UIDialog* callbackTarget = nullptr,
                                         UIDialog* returnDialog = nullptr);

    const char* getClassName() const override { return "PoisGroupListDialog"; }
    int getDialogId() const override { return kPoisGroupListDialog; }
    void onShow() override;
    void handleCommand(int code) override;
    void fillResults(bool queryEmpty) override;

    // The groups behind the rows after row 0, in row order.
    const std::vector<PoiGroupRecord>& groups() const { return groups_; }

protected:
    void writeRequest(MapSearchEngine& engine) override;
    void pickRow(int row) override;

private:
    // Picking the emergency group on a map that marks emergency POIs first
    // shows the emergency notice; its OK opens the group (picking false).
    void openGroup(const PoiGroupRecord& group, bool picking = true);
    bool showEmergencyNotice();
    // Until the search's first group arrives the near lists show the
    // groups present in the open maps, by their last use.
    void addProvisionalGroups();

    std::vector<PoiGroupRecord> groups_;
    bool firstFill_ = true;
    bool emergencyPending_ = false;
};

}  // namespace korvel
