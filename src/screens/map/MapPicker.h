// What lies under a tap on the map: the pickers run in a fixed order on the
// tapped frame pixel and its world position, and the first that answers
// decides; the coordinates of the point answer when nothing else does.
#pragma once

#include "mapview/MapView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

class FavouritesDB;
class MapFile;
class TrafficView;

enum class MapPickKind : int32_t {
    None = 0,
    Poi = 1,             // a point of interest drawn on the map, or an itinerary flag
    TypedFavourite = 2,  // a favourite of type 11
    Favourite = 3,
    Road = 4,
    Coordinates = 5,
    Landmark = 6,
    TrafficEvent = 7,
};

// The picked object: its kind and identity, where it lies, the bubble's
// texts and the frame pixel the bubble points at.
struct MapPickedObject {
    MapPickKind kind = MapPickKind::None;
    int32_t id = 0;
    MapPoint position{MapView::kUnset, MapView::kUnset};
    const MapFile* map = nullptr;
    uint32_t element = 0;
    uint16_t type = 0;
    std::string title;
    std::string text;
    MapPoint anchor{0, 0};
    // A 3D landmark: the map view's record of it (its id is the model id).
    LandmarkRecord landmark;

    // The same object again (coordinates, traffic events and itinerary
    // flags: the same point).
    bool sameAs(const MapPickedObject& other) const;
};

// The itinerary whose flags the map shows: its name and its waypoints'
// names and places (the points their flags stand on), in order.
struct ItineraryFlags {
    std::string name;
    std::vector<std::pair<std::string, MapPoint>> waypoints;
};

class MapPicker {
public:
    // Frame pixels around a tap in which a drawn POI symbol is taken.
    static constexpr int32_t kPoiRadius = 12;
    // World units around a tap in which a road is taken, then the wider try.
    static constexpr int32_t kRoadRadius = 150, kRoadRetryRadius = 250;
    static constexpr int kUnnamedRoadText = 15, kCoordinatesTitle = 215, kTrafficTitle = 614;

    // The view whose shown frame is picked on (not owned; never null when picking).
    explicit MapPicker(MapView* view) : view_(view) {}

    // The object under the frame pixel. roundDistance is the scale bar's
    // round distance in whole metres (favourite categories are shown in
    // ranges of it); iconSize the map's icon size in pixels.
    MapPickedObject pick(MapPoint frame, int32_t roundDistance, int iconSize);

    // The favourites store, null without one (no favourite is picked).
    FavouritesDB* favourites = nullptr;
    // The route finder's traffic events, null without (none is picked).
    const TrafficView* traffic = nullptr;
    // The itinerary whose flags the map shows; unset or false: none.
    std::function<bool(ItineraryFlags&)> itineraryFlags;
    // Whether the map's itinerary flags are shown and may be picked, and
    // the pane pixels per frame pixel (the flags' size is in pane pixels).
    bool flagsShown = false;
    int pixelScale = 1;

private:
    // Half the reach of a map icon, in world units.
    int32_t iconRadius(int iconSize) const;
    bool pickLandmark(MapPoint frame, MapPickedObject& out);
    bool pickTraffic(MapPoint world, int iconSize, MapPickedObject& out);
    bool pickFlag(MapPoint frame, MapPickedObject& out);
    bool pickFavourite(MapPoint world, int32_t roundDistance, int iconSize, MapPickedObject& out);
    bool pickPoi(MapPoint frame, MapPickedObject& out);
    bool pickRoad(MapPoint world, MapPickedObject& out);
    void pickCoordinates(MapPoint world, MapPickedObject& out);

    MapView* view_;
};

}  // namespace korvel
