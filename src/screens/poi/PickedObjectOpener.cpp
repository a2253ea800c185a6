/*
 * Creates the detail screen that suits a picked object. screenFor branches on the kind: a POI or
 * landmark is built from the picked object itself, while favourites and traffic events are looked
 * up by id in their stores. An unknown kind, an absent store or an id that is not found gives
 * null, so callers must check the result.
 */
#include "screens/poi/PickedObjectOpener.h"

#include "favourites/FavouriteRecord.h"
#include "favourites/FavouritesDB.h"
#include "favourites/TrafficEvents.h"
#include "screens/poi/LandmarkViewerDialog.h"
#include "screens/poi/MapPoiRecord.h"
#include "screens/poi/PoiDetailDialog.h"

namespace korvel {

namespace {

// Passed together with a null map for records that come from a store instead of a map.
constexpr uint16_t kNoCountry = 65535;

}  // namespace

UIDialog* PickedObjectOpener::screenFor(const PickedObject& object, int mode, uint16_t countryId) const {
    switch (object.kind) {
        case PickedObject::kPoi: {
            std::vector<uint32_t> photos;
            // Built in a statement of its own, so that `photos` is filled before it is moved into
            // the dialog; within one call the order of the arguments would not be fixed.
            std::unique_ptr<FavouriteRecord> record =
                makeMapPoiRecord({object.map, object.element, object.category, object.name, object.position, ""},
                                 context_.host.poiIcons(), &photos);
            return new PoiDetailDialog(context_, mode, std::move(record), countryId, object.map, std::move(photos));
        }
        case PickedObject::kTypedFavourite:
        case PickedObject::kFavourite:
            return favouriteScreen(object.id, object.kind == PickedObject::kTypedFavourite, mode);
        case PickedObject::kTrafficEvent:
            return trafficEventScreen(static_cast<uint32_t>(object.id), mode);
        case PickedObject::kLandmark:
            return new LandmarkViewerDialog(context_, object.landmark, object.position, mode);
        default:
            return nullptr;
    }
}

UIDialog* PickedObjectOpener::favouriteScreen(int32_t favouriteId, bool typed, int mode) const {
    if (favourites_ == nullptr) return nullptr;
    std::unique_ptr<FavouriteRecord> record = favourites_->getFavourite(favouriteId);
    if (record == nullptr) return nullptr;
    // The store may have given the entry of a dynamic group another type.
    if (typed) record->type = kFavouriteFeedItem;
    return new PoiDetailDialog(context_, mode, std::move(record), kNoCountry, nullptr);
}

UIDialog* PickedObjectOpener::trafficEventScreen(uint32_t eventId, int mode) const {
    if (traffic_ == nullptr) return nullptr;
    // The first event with the id wins.
    for (const FeedTrafficEvent& event : traffic_->trafficEvents()) {
        if (event.id == eventId) return trafficEventScreen(event, mode);
    }
    return nullptr;
}

UIDialog* PickedObjectOpener::trafficEventScreen(const FeedTrafficEvent& event, int mode) const {
    // Both stores are needed for an event picked by id: traffic_ to find it and favourites_ to
    // turn it into a place record.
    if (favourites_ == nullptr) return nullptr;
    auto record = std::make_unique<FavouriteRecord>(favourites_->trafficRecord(event));
    record->type = kFavouriteFeedItem;
    return new PoiDetailDialog(context_, mode, std::move(record), kNoCountry, nullptr);
}

}  // namespace korvel
