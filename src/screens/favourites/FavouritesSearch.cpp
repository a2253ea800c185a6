/*
 * Runs a favourites request on the map search engine and translates the engine's records into the
 * items the screens keep. run() sets up the engine, attaches a ListenerSink for the length of the
 * query and then closes it. The sink passes start, results and finish on to the listener, and
 * gives the listener's answer back to the engine for each record it recognises.
 */
#include "screens/favourites/FavouritesSearch.h"

#include "search/MapSearchEngine.h"

namespace korvel {
namespace {

// Hands the engine's records to the screen's listener in the forms the
// favourites screens keep.
class ListenerSink : public SearchResultSink {
public:
    explicit ListenerSink(FavouritesSearchListener& listener) : listener_(listener) {}

    void begin(int32_t, int32_t) override {
        started_ = true;
        listener_.onSearchStarted();
    }
    void finish(int32_t) override {
        finished_ = true;
        listener_.onSearchFinished();
    }
    bool add(std::unique_ptr<SearchRecord> record) override {
        // The record's real type decides which hook hears it. A record of another type is refused
        // with false and freed on return.
        if (auto* point = dynamic_cast<FavouritePointRecord*>(record.get()); point != nullptr) {
            return listener_.onPointResult(FavouritesSearchListener::kFavouritePoint, pointItem(*point));
        }
        if (auto* category = dynamic_cast<FavouriteCategoryRecord*>(record.get()); category != nullptr) {
            return listener_.onCategoryResult(FavouritesSearchListener::kCategoryRecord, categoryRecord(*category));
        }
        return false;
    }

    // A run that ended early (a refusal) or never began still ends, so a
    // screen does not wait for it.
    void close() {
        // If the engine called neither begin nor finish, both are reported here, start first; if
        // it called both, nothing is repeated.
        if (!started_) listener_.onSearchStarted();
        if (!finished_) listener_.onSearchFinished();
    }

private:
    // Moves the strings out of the engine's record, so the record must not be read for its name or
    // icon afterwards.
    static std::unique_ptr<PointItem> pointItem(FavouritePointRecord& record) {
        auto point = std::make_unique<PointItem>();
        point->favouriteId = record.favouriteId;
        point->name = std::move(record.name);
        point->iconName = std::move(record.iconName);
        point->x = record.x;
        point->y = record.y;
        point->kind = uint16_t(record.kind);
        point->categoryId = record.categoryId;
        point->distance = record.distance;
        return point;
    }

    static std::unique_ptr<CategoryRecord> categoryRecord(FavouriteCategoryRecord& record) {
        auto category = std::make_unique<CategoryRecord>();
        category->categoryId = record.categoryId;
        category->groupId = record.groupId;
        category->name = std::move(record.name);
        category->description = std::move(record.description);
        category->readOnly = record.readOnly;
        category->alertDistance = record.alertDistance;
        category->minScale = record.minScale;
        category->maxScale = record.maxScale;
        category->resourceID = record.resourceId;
        category->icon = std::move(record.icon);
        category->visible = record.visible;
        category->favouriteCount = record.favouriteCount;
        category->origin = record.communityState;
        return category;
    }

    FavouritesSearchListener& listener_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace

void EngineFavouritesSearch::run(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) {
    ListenerSink sink(listener);
    // The same engine serves one run after another, so the settings of the last request are
    // cleared before this one's go in.
    engine_.reset();
    engine_.setSink(&sink);
    // Distances are measured from the reference; without one none is given.
    if (const MapPoint from = reference_ ? reference_() : MapPoint{}; !from.isUnset()) {
        engine_.setRequestPoint(from.x, from.y);
    }
    if (request.kind == FavouritesSearchRequest::kFavourites) {
        engine_.setKind(kSearchFavourites);
        // A kind other than kFavourites falls to the branch below and searches categories by
        // group.
        engine_.setFavouriteCategory(request.categoryId);
    } else {
        engine_.setKind(kSearchFavouriteCategories);
        engine_.setFavouriteGroups(std::vector<uint32_t>(request.groupIds.begin(), request.groupIds.end()));
    }
    engine_.setQueryText(request.text);
    engine_.runQuery();
    // The sink lives on this call's stack, so the engine must let go of it before run() returns.
    engine_.setSink(nullptr);
    sink.close();
}

}  // namespace korvel
