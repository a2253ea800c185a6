// The lanes and signposts of the junction at the next maneuver, as the
// route guidance hands them to the lane assistant: read from the map's
// junction lane section at the offset the maneuver's link carries, with the
// lane sets the route takes marked and the maneuver as lane-arrow bits.
#pragma once

#include "mapdata/LaneInfoList.h"
#include "mapdata/MapCodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

struct RouteSegment;

// Lane-arrow bits of a maneuver: the lane assistant places exit signs by them.
namespace LaneArrowBit {
inline constexpr uint32_t Straight = 0x1;
inline constexpr uint32_t SlightRight = 0x2;
inline constexpr uint32_t Right = 0x4;
inline constexpr uint32_t SharpRight = 0x8;
inline constexpr uint32_t UTurnLeft = 0x10;
inline constexpr uint32_t SharpLeft = 0x20;
inline constexpr uint32_t Left = 0x40;
inline constexpr uint32_t SlightLeft = 0x80;
inline constexpr uint32_t UTurnRight = 0x100;
}  // namespace LaneArrowBit

// The lane-arrow bits a lane's arrow code points along.
uint32_t laneArrowBits(uint8_t code);

// The lanes of the next junction as the route guidance hands them over.
struct LaneInfo {
    const LaneSetRecords* sets = nullptr;  // not owned
    // The maneuver as lane-arrow bits.
    uint32_t maneuverFlags = 0;
    // The text of a sign record's name id (the map's name table); unset or
    // "" leaves the id out.
    std::function<std::string(uint32_t)> nameOf;
    uint16_t countryCode = 0;
};

class JunctionLaneLookup {
public:
    // The lanes of the junction that `maneuver` leads into; null when its
    // map has no junction lanes there. The answer owns its lane sets, so
    // the screens may keep it past the next lookup.
    static std::shared_ptr<const LaneInfo> lookup(const RouteSegment* maneuver);

    // The lane-arrow bits of a maneuver word (0 for none).
    static uint32_t maneuverArrows(uint32_t maneuverWord, bool leftHandTraffic);
};

}  // namespace korvel
