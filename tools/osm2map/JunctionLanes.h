// Lane data of the roads of an extract: the lanes a way's turn:lanes (or
// lanes) tags give for each direction, with the signposts of its
// destination and road-number tags, written into the junction lane section.
#pragma once

#include "OsmRules.h"
#include "map/JunctionLaneWriter.h"
#include "mapdata/MapCodes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::mapwriter {
class MapContentWriter;
}

namespace korvel::osm2map {

// The lanes of one direction of travel along a way and its signposts.
struct DirectionLanes {
    std::vector<uint8_t> arrows;
    std::vector<std::string> destinations;
    std::vector<std::string> refs;
};

struct WayLanes {
    DirectionLanes forward;   // in the way's drawn order
    DirectionLanes backward;  // against it
};

// A way's lanes as its pieces carry them: one copy shared by all the pieces
// of the way, and none at all for the many ways without lane tags, so that
// a large network's pieces stay small.
class SharedLanes {
public:
    SharedLanes() = default;
    explicit SharedLanes(WayLanes lanes);

    const DirectionLanes& forward() const;
    const DirectionLanes& backward() const;
    // The same lanes seen from the way's other end.
    void reverse();

private:
    std::shared_ptr<const WayLanes> lanes_;
};

// A way's tag by key, null when absent.
using TagLookup = std::function<const char*(const char*)>;

// The code of one lane of a turn:lanes value ("left;through", "", "none").
uint8_t laneArrow(std::string_view turns);
// The lane tags of a way; `oneway` as the way is tagged (before turning it
// round). Directions without lanes are left empty.
WayLanes readWayLanes(const TagLookup& tag, Oneway oneway);

// Collects the lane data of the road links and writes the section. The
// table of road numbers precedes the lane data, so it is made first from
// every direction that will be added.
class JunctionLaneBuilder {
public:
    explicit JunctionLaneBuilder(const std::vector<const DirectionLanes*>& all);

    // The offset of the direction's lane data; 0 when it has no lanes. The
    // texts of its signposts go into the name table.
    uint32_t add(const DirectionLanes& lanes, mapwriter::MapContentWriter& content);
    bool empty() const { return writer_.empty(); }
    std::vector<uint8_t> build() const { return writer_.build(); }

    // Name ids of signpost texts count from here, above every word token.
    static constexpr uint32_t kFirstNameId = 0x100000;

private:
    uint32_t nameId(const std::string& text, mapwriter::MapContentWriter& content);

    std::map<std::string, uint32_t> refs_;  // road number -> table index
    std::map<std::string, uint32_t> names_;
    mapwriter::JunctionLaneWriter writer_;
};

}  // namespace korvel::osm2map
