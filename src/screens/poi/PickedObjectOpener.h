// What a tap on the bubble of an object picked on the map opens: the detail
// screen of a map POI (with the details the map keeps for it), of a
// favourite or of a traffic event, and the viewer of a 3D landmark. Roads,
// bare coordinates and objects that are gone open nothing.
#pragma once

#include "geometry/MapPoint.h"
#include "render/FrameLists.h"
#include "screens/poi/PoiHost.h"

#include <cstdint>
#include <string>

namespace korvel {

class FavouritesDB;
class MapFile;
class TrafficEventTable;
class UIDialog;
struct FeedTrafficEvent;

struct PickedObject {
    enum Kind : int32_t {
        kNone = 0,
        kPoi = 1,
        kTypedFavourite = 2,  // an entry of a dynamic group
        kFavourite = 3,
        kRoad = 4,
        kCoordinates = 5,
        kLandmark = 6,
        kTrafficEvent = 7,
    };
    int32_t kind = kNone;
    // The favourite's or the traffic event's id.
    int32_t id = 0;
    // A map POI: its map, its record in the map file and its category.
    MapFile* map = nullptr;
    uint32_t element = 0;
    uint16_t category = 0;
    MapPoint position;
    std::string name;
    // A 3D landmark: the map view's record of it.
    LandmarkRecord landmark;
};

class PickedObjectOpener {
public:
    // The screens are built with the context. Either store may be null:
    // no favourite, or no traffic event, opens then.
    PickedObjectOpener(const PoiContext& context, FavouritesDB* favourites, const TrafficEventTable* traffic)
        : context_(context), favourites_(favourites), traffic_(traffic) {}

    // The screen of the object in the map screen's mode, or null; the caller
    // shows it. countryId is the map registry's current country.
    UIDialog* screenFor(const PickedObject& object, int mode, uint16_t countryId) const;
    // The detail screen of the traffic event with that feed id; null once the
    // event has left the table.
    UIDialog* trafficEventScreen(uint32_t eventId, int mode) const;
    // The detail screen of one traffic event; null without the store.
    UIDialog* trafficEventScreen(const FeedTrafficEvent& event, int mode) const;

private:
    UIDialog* favouriteScreen(int32_t favouriteId, bool typed, int mode) const;

    PoiContext context_;
    FavouritesDB* favourites_;
    const TrafficEventTable* traffic_;
};

}  // namespace korvel
