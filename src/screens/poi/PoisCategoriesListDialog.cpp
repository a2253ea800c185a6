/*
 * Lists one group's POI categories and opens the POI list for the row picked. writeRequest tells
 * the engine what to search, and reads provisional categories once on the way. Each fillResults
 * then copies the worker's records into categories_, sorts them and builds the rows in that same
 * order. pickRow relies on this order: row 0 is the whole group and row n is categories_[n - 1].
 */
#include "screens/poi/PoisCategoriesListDialog.h"

#include "core/text/LanguageTable.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiRows.h"
#include "screens/poi/PoisListDialog.h"
#include "search/MapSearchEngine.h"
#include "search/PoiVisibilityStore.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"

#include <algorithm>
#include <ctime>

namespace korvel {

PoisCategoriesListDialog::PoisCategoriesListDialog(const PoiContext& context, int mode, PoiSearchPlace place,
                                                   uint16_t groupId, bool favourites, std::string title)
    : PoiSearchDialog(context, mode, std::move(place)), groupId_(groupId), favourites_(favourites) {
    searchKind = kSearchLayout;
    title_ = std::move(title);
}

void PoisCategoriesListDialog::writeRequest(MapSearchEngine& engine) {
    // The filters come before the provisional read, because categoryMask is given no group of its
    // own.
    engine.setPoiFilters(groupId_, kAll, favourites_, favourites_);
    // The engine is idle here: the provisional categories are read once.
    if (firstFill_ && !provisionalRead_) readProvisionalCategories(engine);
    if (isNearMode(mode())) {
        engine.setKind(kSearchPoiCategoriesNear);
        engine.setAreaScope(MapSearchEngine::kScopeWholeMap);
    } else {
        engine.setKind(kSearchAreaPoiCategories);
        engine.setAreaScope(place().settlementId);
    }
}

void PoisCategoriesListDialog::fillResults(bool /*queryEmpty*/) {
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    categories_.clear();
    for (const SearchRecord* record : currentRecords()) {
        const auto* category = dynamic_cast<const PoiCategoryRecord*>(record);
        if (category == nullptr || record->type != kResultPoiCategory) continue;
        // A favourites category without a name or language index has
        // nothing to show.
        if (category->favourites && category->name.empty() && category->languageIndex == uint32_t(-1)) continue;
        categories_.push_back(*category);
    }
    // Once a search has delivered a category, firstFill_ stays false, so a later empty result
    // shows an empty list and not the provisional rows again.
    firstFill_ = firstFill_ && categories_.empty();
    if (firstFill_) categories_.insert(categories_.end(), provisional_.begin(), provisional_.end());
    // Latest use first; the stable sort leaves categories with equal last use in the order they
    // were delivered.
    std::stable_sort(categories_.begin(), categories_.end(),
                     [](const PoiCategoryRecord& a, const PoiCategoryRecord& b) { return a.lastUse > b.lastUse; });
    std::vector<RowItem*> rows;
    for (const PoiCategoryRecord& category : categories_)
        rows.push_back(poiCategoryRow(category, mode(), host().poiIcons()));
    showRowsAfterAll(rows);
}

void PoisCategoriesListDialog::readProvisionalCategories(MapSearchEngine& engine) {
    // Set before the early return, so the read is tried once even when it yields nothing. The
    // tests below run left to right: selectArea is called only for a map group in a town mode, and
    // its failure leaves provisional_ empty.
    provisionalRead_ = true;
    // Only a map group in a town: its categories in the town's area data.
    if (favourites_ || isNearMode(mode()) || !engine.selectArea(place().settlementId)) return;
    std::vector<uint16_t> present;
    engine.categoryMask(present);
    for (uint16_t categoryId : present) {
        PoiCategoryRecord category;
        category.type = kResultPoiCategory;
        category.categoryId = categoryId;
        category.groupId = groupId_;
        category.languageIndex = categoryId;
        category.lastUse = engine.categoryLastUse(categoryId);
        provisional_.push_back(category);
    }
}

void PoisCategoriesListDialog::onShow() {
    constexpr int kCancel = 81;
    setPickCaptions(kCancel);
}

void PoisCategoriesListDialog::handleCommand(int code) {
    // With false, the right soft key does not fall back to row 0 when nothing is selected.
    handlePickCommand(code, false);
}

// Settles the search first, then works on the copies in categories_. Row 3 opens categories_[2]; a
// row past the end, or a negative one, which turns into a huge size_t, opens nothing. Favourites
// categories get no last use, since their ids can equal those of map categories and the time would
// land on the wrong one.
void PoisCategoriesListDialog::pickRow(int row) {
    settleSearch();
    if (row == 0) {
        showNext(new PoisListDialog(context(), mode(), place(), groupId_, kAll, favourites_, title_));
        return;
    }
    if (size_t(row - 1) >= categories_.size()) return;
    const PoiCategoryRecord& category = categories_[size_t(row - 1)];
    // A map category moves up in the lists by its last use.
    if (PoiVisibilityStore* store = host().poiVisibility(); store != nullptr && !category.favourites) {
        store->setCategoryLastUse(category.categoryId, uint32_t(std::time(nullptr)));
    }
    showNext(new PoisListDialog(context(), mode(), place(), groupId_, category.categoryId, favourites_,
                                title_ + " > " + poiCategoryName(category)));
}

}  // namespace korvel
