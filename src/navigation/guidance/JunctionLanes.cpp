/*
 * Turns one maneuver of the route into the lane record of its junction. The lookup reads the lane
 * sets at the offset carried by the maneuver's link, expresses the maneuver as lane-arrow bits,
 * and marks a set as used when one of its painted arrows shares a bit with them. Record and lane
 * sets live in one allocation, so the pointer from one to the other stays valid for as long as the
 * caller keeps the result.
 */
#include "navigation/guidance/JunctionLanes.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/NameTable.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RouteSegment.h"
#include "navigation/routing/TurnCode.h"

namespace korvel {

uint32_t laneArrowBits(uint8_t code) {
    using namespace LaneArrowBit;
    switch (code) {
        case kLaneArrowThrough:
            return Straight;
        case kLaneArrowLeft:
            return Left;
        case kLaneArrowRight:
            return Right;
        case kLaneArrowSlightLeft:
        case kLaneArrowMergeToLeft:
            return SlightLeft;
        case kLaneArrowSlightRight:
        case kLaneArrowMergeToRight:
            return SlightRight;
        case kLaneArrowSharpLeft:
            return SharpLeft;
        case kLaneArrowSharpRight:
            return SharpRight;
        case kLaneArrowReverse:
            return UTurnLeft;
        case kLaneArrowThroughLeft:
            return Straight | Left;
        case kLaneArrowThroughRight:
            return Straight | Right;
        // A code without a case gives 0, which shares no bit with a maneuver, so that arrow cannot
        // mark its set as used.
        default:
            return 0;
    }
}

uint32_t JunctionLaneLookup::maneuverArrows(uint32_t word, bool leftHandTraffic) {
    using namespace LaneArrowBit;
    const TurnCode turn = TurnCode::unpack(word);
    // The turn's own direction is not consulted for a U-turn; the side of traffic alone picks the
    // arrow.
    if (turn.kind == ManeuverKind::UTurn) return leftHandTraffic ? UTurnRight : UTurnLeft;
    const bool slight = (turn.flags & ManeuverFlags::Slight) != 0;
    const bool sharp = (turn.flags & ManeuverFlags::Sharp) != 0;
    switch (turn.direction) {
        case ManeuverDirection::Left:
            // Slight is tested first, so a word that carries both flags gives the slight arrow.
            return slight ? SlightLeft : sharp ? SharpLeft : Left;
        case ManeuverDirection::Right:
            return slight ? SlightRight : sharp ? SharpRight : Right;
        case ManeuverDirection::Straight:
            return Straight;
        default:
            return 0;
    }
}

namespace {

// The lanes handed out with the lane sets they point into.
struct OwnedLanes {
    LaneSetRecords sets;
    LaneInfo info;
};

}  // namespace

std::shared_ptr<const LaneInfo> JunctionLaneLookup::lookup(const RouteSegment* maneuver) {
    if (maneuver == nullptr || maneuver->entry == nullptr || maneuver->map == nullptr) return nullptr;
    const MapEntry& entry = *maneuver->entry;
    if (!entry.junctionLanes || !entry.roadAttributes) return nullptr;
    // Offset 0 stands for a link without junction lanes and ends the lookup below.
    const uint32_t offset = entry.roadAttributes->extB(maneuver->link);
    auto owned = std::make_shared<OwnedLanes>();
    LaneSetRecords& sets = owned->sets;
    if (offset == 0 || entry.junctionLanes->lookup(offset, sets) == 0 || sets.empty()) return nullptr;
    LaneInfo& info = owned->info;
    const bool leftHand = maneuver->map->trafficSide();
    info.sets = &sets;
    info.maneuverFlags = maneuverArrows(maneuver->maneuver, leftHand);
    // The route takes the sets whose lanes point along the maneuver; when
    // none does (no markings), every set leads along it.
    bool anyUsed = false;
    for (auto& set : sets) {
        // One shared bit is enough: a through-and-right arrow gives 0x1 | 0x4 = 0x5, which meets a
        // right turn (0x4) as well as going straight (0x1).
        for (uint8_t code : set->arrows)
            if ((laneArrowBits(code) & info.maneuverFlags) != 0) set->usedByRoute = true;
        anyUsed = anyUsed || set->usedByRoute;
    }
    // This needs a second pass, because whether no set matched is known only after all of them
    // were tested.
    for (auto& set : sets) {
        if (!anyUsed) set->usedByRoute = true;
        set->highlighted = set->usedByRoute;
    }
    const std::vector<uint16_t>& countries = maneuver->map->countries();
    info.countryCode = countries.empty() ? 0 : countries.front();
    if (entry.nameTable) {
        NameTable* names = entry.nameTable.get();
        NameDictionary* dictionary = maneuver->map->nameDictionary();
        // The callback holds plain pointers to the name table and the dictionary, so it may be
        // called only while the map still keeps both.
        info.nameOf = [names, dictionary](uint32_t id) { return laneSignName(*names, dictionary, id); };
    }
    // The returned pointer addresses the record but shares ownership of the whole allocation,
    // which keeps the lane sets alive with it.
    return std::shared_ptr<const LaneInfo>(owned, &owned->info);
}

}  // namespace korvel
