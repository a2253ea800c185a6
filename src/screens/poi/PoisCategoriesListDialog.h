// The second POI list: the categories of one group present near the
// reference point or in the town, row 0 standing for the whole group.
// Picking a category (or row 0) opens its POIs.
#pragma once

#include "screens/ScreenId.h"
#include "screens/poi/PoiSearchDialog.h"
#include "search/SearchResult.h"

#include <vector>

namespace korvel {

class PoisCategoriesListDialog : public PoiSearchDialog {
public:
    static constexpr int kSearchLayout = 6;

    // groupId 65535: every group; favourites: the group is one of the
    // user's favourites groups. title names the chain up to the group.
    PoisCategoriesListDialog(const PoiContext& context, int mode, PoiSearchPlace place, uint16_t groupId,
                             bool favourites, std::string title);

    const char* getClassName() const override { return "PoisCategoriesListDialog"; }
    int getDialogId() const override { return kPoisCategoriesListDialog; }
    void onShow() override;
    void handleCommand(int code) override;
    void fillResults(bool queryEmpty) override;

    uint16_t groupId() const { return groupId_; }
    // The categories behind the rows after row 0, in row order.
    const std::vector<PoiCategoryRecord>& categories() const { return categories_; }

protected:
    void writeRequest(MapSearchEngine& engine) override;
    void pickRow(int row) override;

private:
    // Until the search's first category arrives a map group's list in a
    // town shows provisional rows: the group's categories in the town's
    // area data, by their last use.
    void readProvisionalCategories(MapSearchEngine& engine);

    uint16_t groupId_;
    bool favourites_;
    std::vector<PoiCategoryRecord> categories_;
    std::vector<PoiCategoryRecord> provisional_;
    bool firstFill_ = true;
    bool provisionalRead_ = false;
};

}  // namespace korvel
