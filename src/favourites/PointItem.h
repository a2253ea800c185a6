// Light map points: a favourite or traffic event reduced to what the map
// overlay, the map pane and the long lists need, collected in a list that
// sorts by distance. PoiItem is the richer point the search and map screens
// show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

struct PointItem {
    int32_t x = 0;
    int32_t y = 0;
    std::string iconName;
    std::string name;
    // The favourite's type column (FavouriteType).
    uint16_t kind = 0;
    // The favourite's id, or the traffic event's.
    int32_t favouriteId = 0;
    int32_t categoryId = 0;
    // Metres from a reference point, filled by callers that sort by distance.
    uint32_t distance = 0;
    // The favourite's range column: the waypoint order of an itinerary.
    int32_t range = 0;
    // An itinerary waypoint already reached (kept by the itinerary screens).
    bool reached = false;
};

class SortedPointList {
public:
    static constexpr std::size_t kGrowth = 10;

    SortedPointList() { items_.reserve(kGrowth); }

    // Nearer first: the first distance minus the second.
    static int64_t compare(const PointItem& a, const PointItem& b) { return int64_t(a.distance) - b.distance; }

    void append(std::unique_ptr<PointItem> item);
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    PointItem& operator[](std::size_t i) { return *items_[i]; }
    const PointItem& operator[](std::size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<PointItem>> items_;
};

// The point-of-interest detail block a favourite shown through the point
// screens shares with the map's points; the search fills it.
struct PoiDetail {
    int32_t first = -1;
    int32_t values[4] = {};
};

struct PoiItem {
    uint16_t kind = 4;
    uint16_t code = 0xFFFF;
    uint32_t distance = 0;
    uint32_t identifier = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool firstFlag = true;
    // Set by the search when it fills the item.
    bool filled = false;
    std::string name;
    std::string secondText;
    std::string iconName;
    std::string fourthText;
    PoiDetail detail;
    // Repeats the identifier when the search fills the item.
    uint32_t recordId = 0;
    std::vector<std::string> extraTexts;
};

}  // namespace korvel
