#include "screens/favourites/FavouritesSearch.h"

#include "core/text/TextFold.h"
#include "favourites/FavouritesDB.h"
#include "geometry/WorldUnits.h"

#include <algorithm>

namespace korvel {

void StoreFavouritesSearch::run(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) {
    listener.onSearchStarted();
    if (request.kind == FavouritesSearchRequest::kFavourites) {
        runFavourites(request, listener);
    } else if (request.kind == FavouritesSearchRequest::kCategories) {
        runCategories(request, listener);
    }
    listener.onSearchFinished();
}

void StoreFavouritesSearch::runFavourites(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) {
    std::unique_ptr<SortedPointList> points = store_.pointItemsOfCategory(request.categoryId);
    if (points == nullptr) return;
    const MapPoint from = reference_ ? reference_() : MapPoint{};
    std::vector<std::unique_ptr<PointItem>> matches;
    for (size_t i = 0; i < points->size(); ++i) {
        PointItem& point = (*points)[i];
        // foldedCompareN answers 0 when the typed text starts the name.
        if (!request.text.empty() && foldedCompareN(request.text, point.name, -1) != 0) continue;
        if (!from.isUnset()) point.distance = uint32_t(geoDistance(from.x, from.y, point.x, point.y) * 1000.0f);
        matches.push_back(std::make_unique<PointItem>(point));
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const auto& a, const auto& b) { return SortedPointList::compare(*a, *b) < 0; });
    for (std::unique_ptr<PointItem>& match : matches) {
        if (!listener.onPointResult(FavouritesSearchListener::kFavouritePoint, std::move(match))) return;
    }
}

void StoreFavouritesSearch::runCategories(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) {
    for (CategoryRecord& record : store_.listCategories(request.groupIds)) {
        listener.onCategoryResult(FavouritesSearchListener::kCategoryRecord,
                                  std::make_unique<CategoryRecord>(std::move(record)));
    }
}

}  // namespace korvel
