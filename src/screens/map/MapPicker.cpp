/*
 * Turns a tap on the shown map frame into one object with an identity, a world position, bubble
 * texts and an anchor in frame pixels. pick() converts the pixel to a world point and passes one
 * result through the pickers: landmarks, flags and POI symbols are tested by pixel, traffic
 * events, favourites and roads by world distance. A picker writes to the result only after its
 * last test has passed, so a miss leaves it untouched for the next one. sameAs() compares two such
 * results.
 */
#include "screens/map/MapPicker.h"

#include "core/text/LanguageTable.h"
#include "favourites/FavouriteRecord.h"
#include "favourites/FavouritesDB.h"
#include "favourites/PointItem.h"
#include "geometry/GeoAngle.h"
#include "mapdata/MapFile.h"
#include "navigation/routing/RouteManeuvers.h"
#include "navigation/traffic/TrafficSnapshot.h"
#include "navigation/traffic/TrafficView.h"
#include "ui/ToolkitEnvironment.h"

#include <algorithm>

namespace korvel {

namespace {

// The text tables getString() reads: a category number is itself the index into the first, the
// picker's k... constants index the second.
constexpr int kPoiCategoryTable = 3, kTextTable = 6;

}  // namespace

bool MapPickedObject::sameAs(const MapPickedObject& other) const {
    // A flag is a POI without a map and index: its waypoint's place tells it apart.
    const bool flag = kind == MapPickKind::Poi && map == nullptr;
    // These kinds have no telling id: coordinates carry 1, traffic events and flags 0. Without the
    // position, two different flags would count as the same object.
    const bool byPlace = kind == MapPickKind::Coordinates || kind == MapPickKind::TrafficEvent || flag;
    return kind == other.kind && id == other.id && (!byPlace || position == other.position);
}

MapPickedObject MapPicker::pick(MapPoint frame, int32_t roundDistance, int iconSize) {
    MapPickedObject out;
    const MapPoint world = view_->frontFrameToWorld(frame.x, frame.y);
    // The order is the priority where objects overlap: || stops at the first hit, so a favourite
    // lying on a road wins over the road.
    if (pickLandmark(frame, out) || pickTraffic(world, iconSize, out) || pickFlag(frame, out) ||
        pickFavourite(world, roundDistance, iconSize, out) || pickPoi(frame, out) || pickRoad(world, out)) {
        return out;
    }
    pickCoordinates(world, out);
    // pickCoordinates() gets only the world point, so the anchor is set here.
    out.anchor = frame;
    return out;
}

// A flag's picture stands right of and above its waypoint, 40 pane pixels
// square: a tap on it picks the waypoint, named after the itinerary and its
// place in it.
bool MapPicker::pickFlag(MapPoint frame, MapPickedObject& out) {
    ItineraryFlags flags;
    // The callback is tested before it is called, since calling an empty std::function throws.
    if (!flagsShown || !itineraryFlags || !itineraryFlags(flags)) {
        return false;
    }
    const int s = pixelScale;
    // The flag's size is fixed in pane pixels, so both tap and waypoint are scaled up before
    // comparing. With s = 2, a waypoint at frame (50, 50) is at pane (100, 100) and takes taps
    // from x 95 to 135 and y 61 to 101; a tap at frame (60, 40) becomes (120, 80) and hits.
    const int32_t tx = frame.x * s, ty = frame.y * s;
    for (size_t i = 0; i < flags.waypoints.size(); ++i) {
        const auto& [name, place] = flags.waypoints[i];
        if (place.x == MapView::kUnset || place.y == MapView::kUnset) {
            continue;
        }
        const MapPoint p = view_->worldToFrontFrame(place.x, place.y);
        const int32_t px = p.x * s, py = p.y * s;
        if (tx < px - 5 || tx > px + 35 || ty < py - 39 || ty > py + 1) {
            continue;
        }
        out.kind = MapPickKind::Poi;
        out.id = 0;
        out.position = place;
        out.title = flags.name + " - " + std::to_string(i + 1);
        out.text = name;
        // The middle of the tap area, divided back to frame pixels: pane (100, 100) with s = 2
        // gives (115, 81), then (57, 40).
        out.anchor = {(px + 15) / s, (py - 19) / s};
        return true;
    }
    return false;
}

// Half the icon's width converted to world units by the frame's scale: 16 pixels at scale 2 give
// 32.5 / 2, cut to 16.
int32_t MapPicker::iconRadius(int iconSize) const {
    return int32_t((float(iconSize) * view_->frontFrameScale() + 0.5f) / 2.0f);
}

// The 3D landmark drawn under the pixel; the bubble names its category and
// the landmark.
bool MapPicker::pickLandmark(MapPoint frame, MapPickedObject& out) {
    const std::optional<LandmarkRecord> landmark = view_->frontFrameLandmarkAt(frame.x, frame.y);
    if (!landmark) {
        return false;
    }
    out.kind = MapPickKind::Landmark;
    out.id = landmark->id;
    out.map = landmark->map;
    out.element = landmark->elementOffset;
    out.type = landmark->category;
    out.landmark = *landmark;
    // The sum is taken in 64 bits because two large 32-bit coordinates could overflow before the
    // halving.
    out.position = {int32_t((int64_t{landmark->xmin} + landmark->xmax) / 2),
                    int32_t((int64_t{landmark->ymin} + landmark->ymax) / 2)};
    out.anchor = frame;
    out.title = getString(landmark->category, kPoiCategoryTable);
    uint32_t main = 0;
    // A negative answer means the name could not be read; the text is then cleared so the bubble
    // shows only the category.
    if (landmark->map == nullptr || landmark->map->readNameRecord(uint32_t(landmark->nameRef), out.text, main) < 0) {
        out.text.clear();
    }
    return true;
}

// A traffic event within an icon's reach in both directions; its texts make
// the bubble's body.
bool MapPicker::pickTraffic(MapPoint world, int iconSize, MapPickedObject& out) {
    // The shared pointer keeps this snapshot alive while its events are walked.
    const std::shared_ptr<const TrafficSnapshot> shown = traffic != nullptr ? traffic->trafficSnapshot() : nullptr;
    if (shown == nullptr) {
        return false;
    }
    const int32_t r = iconRadius(iconSize);
    for (const TrafficEvent& event : shown->events()) {
        // The first event in list order within reach wins, not the nearest. The 64-bit difference
        // cannot overflow for points far apart.
        if (std::abs(int64_t(event.position.x) - world.x) > r || std::abs(int64_t(event.position.y) - world.y) > r) {
            continue;
        }
        out.kind = MapPickKind::TrafficEvent;
        out.position = event.position;
        out.title = getString(kTrafficTitle, kTextTable);
        out.text = event.description.empty() ? event.title : event.title + "\n" + event.description;
        out.anchor = view_->worldToFrontFrame(event.position.x, event.position.y);
        return true;
    }
    return false;
}

// The first favourite within an icon's reach whose category is shown at the
// scale bar's distance and whose group is visible.
bool MapPicker::pickFavourite(MapPoint world, int32_t roundDistance, int iconSize, MapPickedObject& out) {
    if (favourites == nullptr) {
        return false;
    }
    const int32_t r = iconRadius(iconSize);
    // World y grows northwards, so the box runs from the top left (x - r, y + r) to the bottom
    // right.
    const std::unique_ptr<SortedPointList> items =
        favourites->favouritesInBox(world.x - r, world.y + r, world.x + r, world.y - r);
    for (size_t i = 0; items && i < items->size(); ++i) {
        const PointItem& item = (*items)[i];
        const FavouritesDB::CategoryRange range = favourites->categoryRange(item.categoryId);
        // Clamped at 0 first, as a negative distance would turn into a huge unsigned one and pass
        // any minimum.
        const uint32_t distance = uint32_t(std::max(roundDistance, 0));
        if (range.categoryId == 0 || distance < range.minDistance || distance > range.maxDistance ||
            !favourites->categoryVisibility(range.groupId)) {
            continue;
        }
        out.kind = item.kind == kFavouriteFeedItem ? MapPickKind::TypedFavourite : MapPickKind::Favourite;
        out.id = item.favouriteId;
        out.position = {item.x, item.y};
        out.title = favourites->categoryName(item.categoryId).value_or("");
        out.text = item.name;
        out.anchor = view_->worldToFrontFrame(item.x, item.y);
        return true;
    }
    return false;
}

// The nearest POI symbol of the shown frame.
bool MapPicker::pickPoi(MapPoint frame, MapPickedObject& out) {
    const std::optional<PoiMarker> marker = view_->frontFrameMarkerNear(frame.x, frame.y, kPoiRadius);
    if (!marker || marker->map == nullptr) {
        return false;
    }
    out.kind = MapPickKind::Poi;
    out.id = int32_t(marker->nameRef);
    out.map = marker->map;
    out.element = marker->elementOffset;
    out.type = marker->category;
    out.anchor = {marker->x, marker->y};
    // The position comes from the symbol's own pixel, not the tapped one, so taps on either side
    // of a symbol give the same place.
    out.position = view_->frontFrameToWorld(marker->x, marker->y);
    out.title = getString(marker->category, kPoiCategoryTable);
    uint32_t main = 0;
    if (marker->nameRef != 0 && marker->map->readNameRecord(marker->nameRef, out.text, main) < 0) {
        out.text.clear();
    }
    return true;
}

// The nearest road the shown frame draws at its scale; its name, or the
// unnamed-road text.
bool MapPicker::pickRoad(MapPoint world, MapPickedObject& out) {
    MapPick road;
    // The wider search runs only when the narrow one finds nothing. A road found within 150 units
    // settles the choice, even if its class then proves not to be drawn.
    if (view_->findElementsNear(world.x, world.y, kRoadRadius, &road, 1) == 0 &&
        view_->findElementsNear(world.x, world.y, kRoadRetryRadius, &road, 1) == 0) {
        return false;
    }
    if (road.map == nullptr || !view_->frontFrameDrawsRoadClass(road.roadClass)) {
        return false;
    }
    out.kind = MapPickKind::Road;
    out.id = int32_t(road.elementOffset);
    out.map = road.map;
    out.element = road.elementOffset;
    // The position is the tapped point, while the anchor below is the nearest point on the road.
    out.position = world;
    out.text = roadNameOf(road.map, road.elementOffset);
    if (out.text.empty()) {
        out.text = getString(kUnnamedRoadText, kTextTable);
    }
    out.anchor = view_->worldToFrontFrame(road.nearest.x, road.nearest.y);
    return true;
}

// Latitude over longitude in the user's coordinate format.
void MapPicker::pickCoordinates(MapPoint world, MapPickedObject& out) {
    // World y is the latitude and x the longitude; both use the format read from the settings at
    // each pick.
    const int32_t format = coordFormatFromSetting(toolkitEnvironment().coordinateFormat());
    GeoAngle latitude, longitude;
    latitude.setAxisAndUnits(GeoAngle::Latitude, world.y);
    longitude.setAxisAndUnits(GeoAngle::Longitude, world.x);
    out.kind = MapPickKind::Coordinates;
    out.id = 1;
    out.position = world;
    out.title = getString(kCoordinatesTitle, kTextTable);
    out.text = latitude.formatWithSymbols(format) + "\n" + longitude.formatWithSymbols(format);
}

}  // namespace korvel
