// The two kinds of the point search that the favourites screens run: the
// favourites of a category whose names hold words starting with the typed
// text (kind 12) and the categories of a set of groups (kind 15). The
// screens hand a request to a FavouritesSearch and hear the results one by
// one through a FavouritesSearchListener, which takes or drops each.
#pragma once

#include "favourites/CategoryRecord.h"
#include "favourites/PointItem.h"
#include "geometry/MapPoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapSearchEngine;

struct FavouritesSearchRequest {
    static constexpr int kFavourites = 12;
    static constexpr int kCategories = 15;

    int kind = kFavourites;
    // Kind 12: the category searched.
    int32_t categoryId = 0;
    // Kind 12: the typed words (empty: every favourite).
    std::string text;
    // Kind 15: the groups whose categories are listed.
    std::vector<int32_t> groupIds;
    // Kind 15: the itinerary list of the navigate-to menu, which puts the
    // current itinerary first.
    bool itineraries = false;
};

class FavouritesSearchListener {
public:
    // The kinds of result record the listeners keep.
    static constexpr int kFavouritePoint = 32;
    static constexpr int kCategoryRecord = 1024;

    virtual ~FavouritesSearchListener() = default;
    virtual void onSearchStarted() {}
    virtual void onSearchFinished() {}
    // Each answers whether it kept the result; a search may stop once a
    // result is refused.
    virtual bool onPointResult(int /*pointKind*/, std::unique_ptr<PointItem> /*point*/) { return false; }
    virtual bool onCategoryResult(int /*recordKind*/, std::unique_ptr<CategoryRecord> /*record*/) { return false; }
};

class FavouritesSearch {
public:
    virtual ~FavouritesSearch() = default;
    // Runs the request to its end: started, the results, finished.
    virtual void run(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) = 0;
};

// The favourites runners of the map search engine: favourites in the order
// of their names, categories in the order of their ids. The engine is one
// of the favourites' own, attached to no map, so that a map search running
// on the drawing thread is never disturbed.
class EngineFavouritesSearch : public FavouritesSearch {
public:
    // The position distances are measured from; unset when none is known.
    using Reference = std::function<MapPoint()>;

    EngineFavouritesSearch(MapSearchEngine& engine, Reference reference)
        : engine_(engine), reference_(std::move(reference)) {}

    void run(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) override;

private:
    MapSearchEngine& engine_;
    Reference reference_;
};

}  // namespace korvel
