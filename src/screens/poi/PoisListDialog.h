// The third POI list: the POIs of a category, of a whole group or of every
// group, near the reference point or in the town, nearest first and at
// most 40. Picking one shows its details, navigates to it, or hands it to
// the screen that asked, by the mode of the chain.
#pragma once

#include "screens/ScreenId.h"
#include "screens/poi/PoiResultCap.h"
#include "screens/poi/PoiSearchDialog.h"
#include "search/SearchResult.h"

#include <memory>
#include <vector>

namespace korvel {

struct FavouriteRecord;

class PoisListDialog : public PoiSearchDialog {
public:
    static constexpr int kSearchLayout = 7;

    // groupId and categoryId 65535: all; favourites: the group is one of
    // the user's favourites groups.
    PoisListDialog(const PoiContext& context, int mode, PoiSearchPlace place, uint16_t groupId, uint16_t categoryId,
                   bool favourites, std::string title);

    const char* getClassName() const override { return "PoisListDialog"; }
    int getDialogId() const override { return kPoisListDialog; }
    void onShow() override;
    void handleCommand(int code) override;
    void fillResults(bool queryEmpty) override;
    UIPoint getFocusedPosition() const override;

    uint16_t groupId() const { return groupId_; }
    uint16_t categoryId() const { return categoryId_; }
    // The shown results, nearest first.
    const std::vector<PoiRecord>& results() const { return results_; }

protected:
    void writeRequest(MapSearchEngine& engine) override;

private:
    void pick(const PoiRecord& poi);
    void handOver(const PoiRecord& poi);
    void navigate(const PoiRecord& poi);
    void showDetails(const PoiRecord& poi);
    // A favourite from the store, or a map POI as a record of type 13 with
    // the offsets of its photos.
    std::unique_ptr<FavouriteRecord> detailRecord(const PoiRecord& poi, std::vector<uint32_t>& photos) const;
    // Records the pick as a recent destination (town modes only).
    void addRecent(const PoiRecord& poi) const;

    uint16_t groupId_;
    uint16_t categoryId_;
    bool favourites_;
    PoiResultCap cap_;
    std::vector<PoiRecord> results_;
};

}  // namespace korvel
